/*
 * Converts the drive record to ordered JSON, and reads a drive object from the drive-list script
 * back into a record. toJson writes every key in a fixed order, using null for absent optionals
 * and for records not yet filled. Volumes and info rows go through their own helpers.
 * diskFromScript walks the script's keys with ScriptReader, which leaves missing or null keys at
 * their defaults and remembers only the first wrong-typed key, so each drive reports one error
 * after all of its fields are read. A volume with a bad field stops the read at once with its own
 * message.
 */
#include "drives/disk.h"

namespace kel::drives {
namespace {

using Json = nlohmann::ordered_json;

// An empty optional becomes JSON null rather than leaving the key out, so the key still appears.
template <class T>
Json optional(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

Json volumeJson(const Volume& volume) {
  Json out = Json::object();
  // bitlocker is written first and only when present, so it is the first key of an encrypted
  // volume and is missing otherwise.
  if (volume.bitlocker) {
    const auto& state = *volume.bitlocker;
    out["bitlocker"] = Json{{"protection", state.protection},
                            {"lock", state.lock},
                            {"conversion", state.conversion},
                            {"percent", state.percent}};
  }
  out["letter"] = volume.letter;
  out["type"] = volume.type;
  out["fs"] = volume.fs;
  out["label"] = volume.label;
  out["size"] = volume.size;
  out["free"] = optional(volume.free);
  out["offset"] = volume.offset;
  out["partNumber"] = volume.partNumber;
  out["isBoot"] = volume.isBoot;
  out["isSystem"] = volume.isSystem;
  out["isActive"] = volume.isActive;
  return out;
}

Json infoRowJson(const InfoRow& row) {
  Json out{{"group", row.group}, {"label", row.label}, {"value", row.value}};
  // help appears only when it has text; the other three keys are always written.
  if (!row.help.empty()) out["help"] = row.help;
  return out;
}

// Reading the script's objects. A key that is missing or null leaves the
// field at its zero value, as a drive Windows knows little about still has to
// be listed; a key of the wrong type is a decoding error.
class ScriptReader {
 public:
  explicit ScriptReader(const nlohmann::json& object) : m_object(object) {}

  // This is empty while every key read so far had the right type, and holds the first mismatch
  // otherwise.
  const std::string& failure() const { return m_failure; }

  void text(const char* key, std::string& into) {
    const auto* value = find(key);
    if (!value) return;
    if (value->is_string()) {
      into = value->get<std::string>();
    } else {
      fail(key, "a text");
    }
  }

  // Storage enumerations arrive as names or as Windows' numbers.
  void enumeration(const char* key, std::string& into) {
    const auto* value = find(key);
    if (!value) return;
    if (value->is_string()) {
      into = value->get<std::string>();
    } else if (value->is_number_integer()) {
      // A number is stored as its decimal text; for example, busType 17 becomes "17".
      into = std::to_string(value->get<std::int64_t>());
    } else {
      fail(key, "a text or a number");
    }
  }

  template <class Integer>
  void integer(const char* key, Integer& into) {
    const auto* value = find(key);
    if (!value) return;
    if (value->is_number_integer()) {
      // Converts the JSON integer to the field's own type, such as int for partNumber or
      // std::int64_t for size.
      into = value->get<Integer>();
    } else {
      fail(key, "a whole number");
    }
  }

  // Works like integer but fills an optional, so a missing or null key leaves it empty rather than
  // 0.
  void optionalInteger(const char* key, std::optional<std::int64_t>& into) {
    const auto* value = find(key);
    if (!value) return;
    if (value->is_number_integer()) {
      into = value->get<std::int64_t>();
    } else {
      fail(key, "a whole number");
    }
  }

  void flag(const char* key, bool& into) {
    const auto* value = find(key);
    if (!value) return;
    if (value->is_boolean()) {
      into = value->get<bool>();
    } else {
      fail(key, "true or false");
    }
  }

  // This is public so that callers can inspect nested objects and lists themselves. It returns
  // null both for a missing key and for an explicit JSON null.
  const nlohmann::json* find(const char* key) {
    const auto found = m_object.find(key);
    if (found == m_object.end() || found->is_null()) return nullptr;
    return &*found;
  }

  void fail(const char* key, const char* expected) {
    // Only the first failure is kept. For example, a bad size read after a bad model still reports
    // model.
    if (m_failure.empty()) m_failure = std::string("\"") + key + "\" is not " + expected;
  }

 private:
  // This is a reference, so the reader must not outlive the JSON object it was built on.
  const nlohmann::json& m_object;
  std::string m_failure;
};

void readVolume(ScriptReader& read, Volume& volume) {
  // A nested reader checks the BitLocker numbers; any failure among them is reported against
  // "bitlocker" as a whole.
  if (const auto* locker = read.find("bitlocker")) {
    if (!locker->is_object()) {
      read.fail("bitlocker", "an object");
    } else {
      ScriptReader lockerRead(*locker);
      BitLockerState state;
      lockerRead.integer("protection", state.protection);
      lockerRead.integer("lock", state.lock);
      lockerRead.integer("conversion", state.conversion);
      lockerRead.integer("percent", state.percent);
      if (!lockerRead.failure().empty()) read.fail("bitlocker", "a set of whole numbers");
      // The state is kept even when one of its fields was wrong, because the recorded failure
      // already makes the whole drive fail.
      volume.bitlocker = state;
    }
  }
  read.text("letter", volume.letter);
  read.text("type", volume.type);
  read.text("fs", volume.fs);
  read.text("label", volume.label);
  read.integer("size", volume.size);
  read.optionalInteger("free", volume.free);
  read.integer("offset", volume.offset);
  read.integer("partNumber", volume.partNumber);
  read.flag("isBoot", volume.isBoot);
  read.flag("isSystem", volume.isSystem);
  read.flag("isActive", volume.isActive);
}

}  // namespace

nlohmann::ordered_json toJson(const Disk& disk) {
  Json out = Json::object();
  out["number"] = disk.number;
  out["model"] = disk.model;
  out["serial"] = disk.serial;
  out["firmware"] = disk.firmware;
  out["size"] = disk.size;
  out["partitionStyle"] = disk.partitionStyle;
  out["busType"] = disk.busType;
  out["mediaType"] = disk.mediaType;
  out["health"] = disk.health;
  out["opStatus"] = disk.opStatus;
  out["isBoot"] = disk.isBoot;
  out["isSystem"] = disk.isSystem;
  out["isOffline"] = disk.isOffline;
  out["logicalSector"] = disk.logicalSector;
  out["physicalSector"] = disk.physicalSector;
  out["temp"] = optional(disk.temp);
  out["tempMax"] = optional(disk.tempMax);
  out["wear"] = optional(disk.wear);
  out["powerOnHours"] = optional(disk.powerOnHours);
  out["readErrUnc"] = optional(disk.readErrUnc);
  out["readErrTotal"] = optional(disk.readErrTotal);
  out["writeErrUnc"] = optional(disk.writeErrUnc);
  out["startStop"] = optional(disk.startStop);
  out["volumes"] = Json::array();
  // Volumes are appended in list order; an empty list still gives [].
  for (const auto& volume : disk.volumes) out["volumes"].push_back(volumeJson(volume));
  out["pciId"] = disk.pciId;
  out["pciLinkSpeed"] = optional(disk.pciLinkSpeed);
  out["pciLinkWidth"] = optional(disk.pciLinkWidth);
  out["pciMaxSpeed"] = optional(disk.pciMaxSpeed);
  out["pciMaxWidth"] = optional(disk.pciMaxWidth);
  out["brand"] = disk.brand;
  out["brandSource"] = disk.brandSource;
  out["controller"] = disk.controller;
  out["controllerNote"] = disk.controllerNote;
  out["link"] = disk.link;
  // nand becomes an object of its three texts, or null.
  out["nand"] = disk.nand ? Json{{"type", disk.nand->type},
                                 {"family", disk.nand->family},
                                 {"source", disk.nand->source}}
                          : Json(nullptr);
  out["generation"] = disk.generation;
  out["genSource"] = disk.genSource;
  // The records below are filled by inspections (partition map, rated speeds,
  // security state, intake comparison, logs, hidden capacity) that this build
  // does not make yet; until then they are absent.
  out["partMap"] = nullptr;
  out["standard"] = disk.standard;
  out["features"] = disk.features;
  out["info"] = Json::array();
  for (const auto& row : disk.info) out["info"].push_back(infoRowJson(row));
  out["dramless"] = optional(disk.dramless);
  out["rated"] = nullptr;
  out["ataSec"] = nullptr;
  out["sinceIntake"] = nullptr;
  out["logs"] = nullptr;
  out["hidden"] = nullptr;
  out["saniCap"] = disk.saniCap;
  out["intakeAt"] = nullptr;
  out["winSerial"] = disk.winSerial;
  out["winModel"] = disk.winModel;
  out["uniqueId"] = disk.uniqueId;
  out["location"] = disk.location;
  out["devVendor"] = disk.devVendor;
  out["devProduct"] = disk.devProduct;
  out["devSerial"] = disk.devSerial;
  out["trim"] = optional(disk.trim);
  out["formHint"] = disk.formHint;
  out["wwn"] = disk.wwn;
  out["smart"] = disk.smart ? Json(*disk.smart) : Json(nullptr);
  out["usbId"] = disk.usbId;
  out["viaUsb"] = disk.viaUsb;
  out["bridge"] = disk.bridge;
  out["dockInfo"] = disk.dockInfo;
  out["lifeFrom"] = disk.lifeFrom;
  out["usbService"] = disk.usbService;
  out["usbProduct"] = disk.usbProduct;
  out["dock"] = nullptr;
  out["usb"] = nullptr;
  out["layoutStatus"] = disk.layoutStatus;
  out["layoutNote"] = disk.layoutNote;
  out["unresponsive"] = disk.unresponsive;
  out["firmwareIssue"] = disk.firmwareIssue;
  out["hostWrites"] = disk.hostWrites;
  out["hostReads"] = disk.hostReads;
  out["hostIONote"] = disk.hostIONote;
  out["counterfeit"] = disk.counterfeit;
  out["counterfeitLevel"] = disk.counterfeitLevel;
  out["removable"] = disk.removable;
  out["deviceKind"] = disk.deviceKind;
  out["fakeRisk"] = disk.fakeRisk;
  out["fakeReasons"] = disk.fakeReasons;
  out["hostsWindows"] = disk.hostsWindows;
  out["protected"] = disk.isProtected;
  out["unlocked"] = disk.unlocked;
  return out;
}

Result<Disk> diskFromScript(const nlohmann::json& object) {
  // This is checked first because ScriptReader looks keys up in an object. An array or number
  // entry is rejected outright, and its message carries no drive number.
  if (!object.is_object()) return Error{0, "a drive entry is not a JSON object"};
  // Keys not asked for below are ignored, and record fields the script does not carry keep their
  // defaults.
  ScriptReader read(object);
  Disk disk;
  // number is read first so that later messages can name the drive; if it is missing or wrong, the
  // messages say drive 0.
  read.integer("number", disk.number);
  read.text("model", disk.model);
  read.text("winModel", disk.winModel);
  read.text("serial", disk.serial);
  read.text("winSerial", disk.winSerial);
  read.text("firmware", disk.firmware);
  read.text("uniqueId", disk.uniqueId);
  read.text("location", disk.location);
  read.integer("size", disk.size);
  read.enumeration("partitionStyle", disk.partitionStyle);
  read.enumeration("busType", disk.busType);
  read.enumeration("mediaType", disk.mediaType);
  read.enumeration("health", disk.health);
  read.text("opStatus", disk.opStatus);
  read.flag("hostsWindows", disk.hostsWindows);
  read.flag("isBoot", disk.isBoot);
  read.flag("isSystem", disk.isSystem);
  read.flag("isOffline", disk.isOffline);
  read.integer("logicalSector", disk.logicalSector);
  read.integer("physicalSector", disk.physicalSector);
  read.optionalInteger("temp", disk.temp);
  read.optionalInteger("tempMax", disk.tempMax);
  read.optionalInteger("wear", disk.wear);
  read.optionalInteger("powerOnHours", disk.powerOnHours);
  read.optionalInteger("readErrUnc", disk.readErrUnc);
  read.optionalInteger("readErrTotal", disk.readErrTotal);
  read.optionalInteger("writeErrUnc", disk.writeErrUnc);
  read.optionalInteger("startStop", disk.startStop);
  // A missing or null volumes key leaves the list empty. A non-list, or an entry that is not an
  // object, is recorded as a failure on the drive's reader.
  if (const auto* volumes = read.find("volumes")) {
    if (!volumes->is_array()) {
      read.fail("volumes", "a list");
    } else {
      for (const auto& entry : *volumes) {
        if (!entry.is_object()) {
          read.fail("volumes", "a list of objects");
          // Reading stops at the first non-object entry; volumes read before it stay in the
          // record, but the drive still fails below.
          break;
        }
        ScriptReader volumeRead(entry);
        Volume volume;
        readVolume(volumeRead, volume);
        // A bad volume field ends the read immediately, with the drive number and the volume's
        // first failure, e.g. drive 3, a volume: "offset" is not a whole number.
        if (!volumeRead.failure().empty()) {
          return Error{0, "drive " + std::to_string(disk.number) + ", a volume: " +
                              volumeRead.failure()};
        }
        disk.volumes.push_back(std::move(volume));
      }
    }
  }
  read.flag("removable", disk.removable);
  read.text("usbId", disk.usbId);
  read.text("usbService", disk.usbService);
  read.text("usbProduct", disk.usbProduct);
  read.text("pciId", disk.pciId);
  read.optionalInteger("pciLinkSpeed", disk.pciLinkSpeed);
  read.optionalInteger("pciLinkWidth", disk.pciLinkWidth);
  read.optionalInteger("pciMaxSpeed", disk.pciMaxSpeed);
  read.optionalInteger("pciMaxWidth", disk.pciMaxWidth);
  // All fields are read before this check, so the failure reported is the first wrong-typed key in
  // reading order.
  if (!read.failure().empty()) {
    return Error{0, "drive " + std::to_string(disk.number) + ": " + read.failure()};
  }
  return disk;
}

}  // namespace kel::drives
