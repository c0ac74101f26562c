#pragma once
// Profile files (.vpf): profiles moved between users and PCs. A file holds a fixed
// signature, an imported flag, a reserved word and a body enciphered with the
// installation's cipher: the count, an optional export password (which guards the
// import), and the record pairs as the store holds them.
#include <cstddef>
#include <cstdint>

#include "common/export.h"
#include "common/status_codes.h"

// One record pair of a file, for the import list of the main program.
struct IMPORT_ENTRY {
    uint32_t modeChkFlags;  // of the profile, computed afresh
    char name[33];
    char ssid[35];
    uint32_t sharePossible;  // IsShareProfilePossible: 1 when it may become a shared profile
};
static_assert(sizeof(IMPORT_ENTRY) == 76);
static_assert(offsetof(IMPORT_ENTRY, name) == 4);
static_assert(offsetof(IMPORT_ENTRY, ssid) == 37);
static_assert(offsetof(IMPORT_ENTRY, sharePossible) == 72);

extern "C" {

// Writes the profiles with these ids (from the profile manager's work copy) into a new
// file at path, replacing it only once the whole file is written. password: at most 32
// characters, or null or empty for none.
VDLANCMN_API ERROR_CODE ExportProfile(uint32_t count, const uint32_t* ids, const char* path, const char* password);
// Checks a file and its password (empty for a file without one) and gives its count.
VDLANCMN_API ERROR_CODE TargetExportFile(const char* path, const char* password, uint32_t* count);
// One entry per record pair into entries, an array of capacity entries; a file with more
// pairs than that fills the array and answers kErrBadArgument.
VDLANCMN_API ERROR_CODE GetImportProfileList(const char* path, IMPORT_ENTRY* entries, uint32_t capacity);
// Imports the first profile of the file named name as a profile of kind (1 to 3).
VDLANCMN_API ERROR_CODE TargetImportProfile(uint32_t bSaved, const char* path, const char* name, uint32_t kind);
// Imports every acceptable profile of the file as kind; with bMark, marks the file as
// imported when at least one was.
VDLANCMN_API ERROR_CODE SilentImportProfile(uint32_t bMark, uint32_t bSaved, const char* path, uint32_t kind,
                                            const char* password);
// 1 when the file's imported flag is set; *status the reason when it could not be read.
VDLANCMN_API uint32_t CheckImportedFlg(const char* path, uint32_t* status);

}  // extern "C"
