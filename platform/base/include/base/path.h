// Paths. System code builds Windows-form paths, as the stored settings name them
// ("Setting\runlog.dat", relative to the program folder, GBK names). They become native paths
// only here, at the one place where a file is opened, listed, created or removed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// The running executable's full path in Windows form (GBK, '\\' separators), so that code that
// cuts at the last backslash works unchanged.
std::string ModuleFileName();
// Full path of the module (executable or shared library) that holds `address`, same form.
std::string ModuleFileNameOf(const void* address);
// The program folder in Windows form with a trailing '\\'. It is the folder of /proc/self/exe
// unless SetProgramFolder was called or, before the first use, the environment variable
// SUITE_PROGRAM_FOLDER names one (tests use either).
std::string ProgramFolder();
// The program folder as a native UTF-8 path without a trailing '/'.
std::string ProgramFolderNative();
// Points the program folder elsewhere (tests; the libraries use the folder they were loaded
// from). `nativeDir` is a native UTF-8 path.
void SetProgramFolder(const std::string& nativeDir);

// Windows form -> native UTF-8 path: GBK -> UTF-8, '\\' -> '/', doubled separators collapsed,
// "." components dropped, relative paths resolved against the program folder, and each existing
// component matched without ASCII case in its folder: a name spelt exactly as it exists is taken
// as it stands, otherwise the first case-insensitive match in byte order. A name that does not
// exist keeps the caller's spelling; ".." is kept for the system to resolve. False when the GBK
// text does not convert or holds a NUL byte.
bool NativePath(std::string_view path, std::string* native);
// Native UTF-8 -> Windows form (GBK, '\\'); lossy bytes become '?'.
std::string WinPath(std::string_view native);
bool IsAbsolutePath(std::string_view path);

// Last component and folder part (with its trailing separator) of a Windows- or native-form path.
std::string PathFileName(std::string_view path);
std::string PathFolder(std::string_view path);

struct DirEntry {
    std::string name;  // GBK, no folder
    std::string path;  // Windows form, folder + name
    bool isFolder = false;
    uint64_t size = 0;
    int64_t modified = 0;  // seconds since the epoch
};

// Lists the entries matching a pattern such as "Data\\*.blk" or "Setting\\*.*" ('*' and '?',
// ASCII case ignored, '?' is one character; as on Windows a trailing ".*" also matches a name
// without a dot, so "*.*" matches every name). "." and ".." are never listed, nor names without
// a GBK form. Sorted by GBK bytes of the name; a link lists as what it points to. With
// `recursive`, each matching entry is followed by the contents of its folder (pre-order), and
// sub-folders are walked whatever their names, never through symbolic links.
std::vector<DirEntry> ListFolder(std::string_view pattern, bool recursive = false);
bool WildcardMatch(std::string_view pattern, std::string_view name);

bool PathExists(std::string_view path);
bool IsFolder(std::string_view path);
bool MakeFolder(std::string_view path);  // one level; true when it exists afterwards
bool MakePath(std::string_view path);    // every missing level
// Deletes a folder and everything below it; symbolic links are removed, never followed (given a
// link, only the link goes). True when nothing is left; false for a file that is not a folder.
bool DeleteTree(std::string_view path);

// Creates a new empty file named <prefix><unique>.tmp in `folder` and returns its Windows-form
// path (the caller's folder text followed by the name), or "" on failure. The prefix may not
// hold a separator.
std::string MakeTempFile(std::string_view folder, std::string_view prefix);

}  // namespace base
