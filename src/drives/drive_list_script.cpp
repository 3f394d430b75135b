/*
 * Holds the PowerShell script that the drive list runs, returned as a view of one raw string
 * literal with static storage, so the view stays valid for the whole program. The script reads the
 * disks, physical disks, disk-drive records and BitLocker volumes once up front. It then walks the
 * disks in number order and builds one ordered map per disk, with its partitions nested inside.
 * Its only output is a single compressed JSON array.
 */
#include "drives/drive_list_script.h"

namespace kel::drives {

// Every partition list is wrapped in @(...): PowerShell turns a one-element
// list into a bare object, which would break the volumes of a one-partition
// drive. The output goes through -InputObject for the same reason.
std::string_view driveListScript() {
  // With errors silenced, a failing cmdlet yields null, so health, counters or free space become
  // empty text or JSON null instead of stopping the script. A disk meets its physical disk by
  // DeviceId and its disk-drive record by Index. A partition meets its BitLocker volume through
  // its access paths. A PCI parent supplies link speed and width, found by key-name ending or a
  // fixed property key; otherwise the parent, then grandparent, is tried for a USB VID/PID. -Depth
  // 5 keeps the nested volume and BitLocker maps that the default depth of 2 would flatten.
  return R"PS($ErrorActionPreference = 'SilentlyContinue'
$physical = @(Get-PhysicalDisk)
$diskDrives = @(Get-CimInstance -ClassName Win32_DiskDrive)
$lockers = @(Get-CimInstance -Namespace 'root\cimv2\Security\MicrosoftVolumeEncryption' -ClassName Win32_EncryptableVolume)
$sysLetter = "$env:SystemDrive".TrimEnd(':').ToUpper()
function Prop($id, $key) { (Get-PnpDeviceProperty -InstanceId $id -KeyName $key).Data }
$list = @(foreach ($d in @(Get-Disk | Sort-Object Number)) {
  $n = $d.Number
  $pd = $physical | Where-Object { "$($_.DeviceId)" -eq "$n" } | Select-Object -First 1
  $rc = $null
  if ($pd) { $rc = $pd | Get-StorageReliabilityCounter }
  $vols = @(foreach ($p in @(Get-Partition -DiskNumber $n)) {
    $v = $p | Get-Volume
    $free = $null
    if ($v) { $free = $v.SizeRemaining }
    $bl = $null
    $bv = $lockers | Where-Object { @($p.AccessPaths) -contains $_.DeviceID } | Select-Object -First 1
    if ($bv) {
      $ls = Invoke-CimMethod -InputObject $bv -MethodName GetLockStatus
      $cs = Invoke-CimMethod -InputObject $bv -MethodName GetConversionStatus
      $bl = [ordered]@{ protection = [int]$bv.ProtectionStatus; lock = [int]$ls.LockStatus; conversion = [int]$cs.ConversionStatus; percent = [int]$cs.EncryptionPercentage }
    }
    [ordered]@{ bitlocker = $bl; letter = "$($p.DriveLetter)".Trim([char]0, ' '); type = "$($p.Type)"; fs = "$($v.FileSystem)"; label = "$($v.FileSystemLabel)"; size = $p.Size; free = $free; offset = $p.Offset; partNumber = $p.PartitionNumber; isBoot = [bool]$p.IsBoot; isSystem = [bool]$p.IsSystem; isActive = [bool]$p.IsActive }
  })
  $dd = $diskDrives | Where-Object { $_.Index -eq $n } | Select-Object -First 1
  $usbId = ''; $usbService = ''; $usbProduct = ''; $pciId = ''
  $linkSpeed = $null; $linkWidth = $null; $maxSpeed = $null; $maxWidth = $null
  if ($dd) {
    $parent = "$(Prop $dd.PNPDeviceID 'DEVPKEY_Device_Parent')"
    if ($parent -like 'PCI\*') {
      $pciId = $parent
      foreach ($pp in @(Get-PnpDeviceProperty -InstanceId $parent)) {
        $k = "$($pp.KeyName)"
        if ($k -like '*CurrentLinkSpeed' -or $k -eq '{3ab22e31-8264-4b4e-9af5-a8d2d8e33e62} 9') { $linkSpeed = $pp.Data }
        elseif ($k -like '*CurrentLinkWidth' -or $k -eq '{3ab22e31-8264-4b4e-9af5-a8d2d8e33e62} 10') { $linkWidth = $pp.Data }
        elseif ($k -like '*MaxLinkSpeed' -or $k -eq '{3ab22e31-8264-4b4e-9af5-a8d2d8e33e62} 11') { $maxSpeed = $pp.Data }
        elseif ($k -like '*MaxLinkWidth' -or $k -eq '{3ab22e31-8264-4b4e-9af5-a8d2d8e33e62} 12') { $maxWidth = $pp.Data }
      }
    } elseif ($parent -ne '') {
      $candidates = @($parent)
      $grand = "$(Prop $parent 'DEVPKEY_Device_Parent')"
      if ($grand -ne '') { $candidates += $grand }
      foreach ($c in $candidates) {
        if ($c -match '^USB\\VID_[0-9A-F]{4}&PID_[0-9A-F]{4}') {
          $usbId = $c
          $usbService = "$(Prop $c 'DEVPKEY_Device_Service')"
          $usbProduct = "$(Prop $c 'DEVPKEY_Device_BusReportedDeviceDesc')".Trim()
          break
        }
      }
    }
  }
  [ordered]@{
    number = $n; model = "$($d.FriendlyName)"; winModel = "$($d.FriendlyName)".Trim()
    serial = "$($d.SerialNumber)"; winSerial = "$($d.SerialNumber)".Trim(); firmware = "$($d.FirmwareVersion)"
    uniqueId = "$($d.UniqueId)"; location = "$($d.Location)"; size = $d.Size
    partitionStyle = "$($d.PartitionStyle)"; busType = "$($d.BusType)"
    mediaType = "$($pd.MediaType)"; health = "$($pd.HealthStatus)"; opStatus = (@($pd.OperationalStatus) -join ', ')
    hostsWindows = [bool](@($vols | Where-Object { $_.letter -ne '' -and $_.letter.ToUpper() -eq $sysLetter }).Count)
    isBoot = [bool]$d.IsBoot; isSystem = [bool]$d.IsSystem; isOffline = [bool]$d.IsOffline
    logicalSector = $d.LogicalSectorSize; physicalSector = $d.PhysicalSectorSize
    temp = $rc.Temperature; tempMax = $rc.TemperatureMax; wear = $rc.Wear; powerOnHours = $rc.PowerOnHours
    readErrUnc = $rc.ReadErrorsUncorrected; readErrTotal = $rc.ReadErrorsTotal
    writeErrUnc = $rc.WriteErrorsUncorrected; startStop = $rc.StartStopCycleCount
    volumes = $vols
    removable = [bool]($dd -and "$($dd.MediaType)" -like '*Removable*')
    usbId = $usbId; usbService = $usbService; usbProduct = $usbProduct
    pciId = $pciId; pciLinkSpeed = $linkSpeed; pciLinkWidth = $linkWidth; pciMaxSpeed = $maxSpeed; pciMaxWidth = $maxWidth
  }
})
ConvertTo-Json -InputObject $list -Depth 5 -Compress
)PS";
}

}  // namespace kel::drives
