// The version stamp that every deliverable carries in its bytes: a fixed marker text of 51
// characters, a zero byte, the module's description, a zero byte, its version text and a zero
// byte. Readers look for the marker in the files on disk (version_stamp.h), so each deliverable
// puts the stamp into exactly one of its own sources:
//
//     TAV_MODULE_STAMP("通讯管理动态库", "L014.00.01.36")
//
// The marker text appears nowhere else in a module: the readers rebuild it at run time.
#pragma once

#define TAV_MODULE_STAMP_MARKER "TavSuite module version stamp 7c3e91f2-b4d8-4a6e-9c"

static_assert(sizeof(TAV_MODULE_STAMP_MARKER) == 52, "the marker is 51 characters");

// `used` keeps the stamp in the file although no code reads it.
#define TAV_MODULE_STAMP(description, version)                                            \
    static_assert(sizeof(description) <= 64, "a stamp's description is at most 63 bytes"); \
    static_assert(sizeof(version) <= 16, "a stamp's version is at most 15 bytes");         \
    namespace {                                                                            \
    [[gnu::used]] const char kTavModuleStamp[] =                                           \
        TAV_MODULE_STAMP_MARKER "\0" description "\0" version;                             \
    }
