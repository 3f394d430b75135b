// The running-jobs badge at the bottom right: every running job of every drive.
