#pragma once
// The active pilot ("PILOT.DAT") and the two record files of each pilot:
// <callsign>.PLT (kills per mission) and <callsign>.AVE (accuracy per mission).
#include <cstddef>
#include <string>

namespace vx {

inline constexpr const char* active_pilot_file = "PILOT.DAT";
inline constexpr const char* no_pilot = "NONE";

// The first text item of PILOT.DAT, as stored (a callsign keeps its padding).
std::string read_active_callsign();
void write_active_callsign(const std::string& callsign);

// File name stem of a callsign: the callsign without trailing blanks, with
// every character a file name should not hold (anything but letters, digits
// and - _ ! # $ & ' ( ) @ ^ { } ~) written as %XX, so a callsign can never
// name a path outside the game folder. An empty callsign gives "%20".
std::string pilot_file_stem(const std::string& callsign);
// Whether pilot_file_stem keeps the character as it is.
bool plain_stem_character(char c);
std::string kills_file(const std::string& callsign);  // stem + ".PLT"
std::string accuracy_file(const std::string& callsign);  // stem + ".AVE"

// Callsigns are entered with at most this many characters.
inline constexpr std::size_t max_callsign_length = 6;

// Whether a callsign may hold the character: printable ASCII (a blank
// included), but not a path separator (/, \ or :).
bool callsign_character(char c);

// Why a callsign cannot name pilot files, or empty text when it can: it
// holds a path separator (/, \ or :), "..", or a byte that is not a
// printable ASCII character (a control character, a byte of UTF-8), it is
// blank or longer than max_callsign_length without its trailing blanks, or it
// is a device name of DOS and Windows (CON, PRN, AUX, NUL, CLOCK$, COM1-9,
// LPT1-9, which name the device whatever the extension).
std::string callsign_fault(const std::string& callsign);
// Fatal when callsign_fault finds a fault; the message names PILOT.DAT.
void check_callsign(const std::string& callsign);

// Appends "0" to the kills file and "-1" to the accuracy file. Like every
// writer of pilot files, it first checks the callsign (check_callsign).
void create_pilot_files(const std::string& callsign);
// Appends one mission's kills and accuracy, each as a number and a line end:
// the kills file first, then the accuracy file.
void append_mission_result(const std::string& callsign, float kills, float accuracy);
// Makes the callsign the active pilot as a whole: create_pilot_files, and
// only then write_active_callsign, so PILOT.DAT never names a pilot without
// both files. When a write fails, the record files this call created are
// removed again before the error goes on.
void select_pilot(const std::string& callsign);

struct PilotTotals {
    float kills = 0;  // sum of the kills file
    float accuracy = 0;  // rounded mean of the accuracy values above -1; 0 when none or their sum is 0
};
// Missing files are fatal. A last line cut short by a crash is not counted.
PilotTotals read_pilot_totals(const std::string& callsign);

}  // namespace vx
