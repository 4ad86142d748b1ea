// Open, save and folder dialogs: the toolkit's file dialog (or the test hook) and what the layer
// does with the answer: the default extension, the must-exist checks, the overwrite prompt and
// the caller's buffer.
#include <QDir>
#include <QFileDialog>
#include <cstring>

#include "base/path.h"
#include "base/text.h"
#include "cdlg_internal.h"
#include "core.h"
#include "ui/app.h"
#include "ui/message_box.h"
#include "ui/window.h"

namespace ui {

using namespace cdlg;

// Splits at every '|' and takes the pieces two by two. "Text|*.txt|All|*.*||" gives Text with
// *.txt and All with *.*, then stops at the empty description. A last piece without a partner is
// dropped.
std::vector<std::pair<std::string, std::string>> ParseFilter(const std::string& framework) {
    std::vector<std::pair<std::string, std::string>> out;
    std::vector<std::string> parts;
    std::size_t i = 0;
    // The test is <= so that a string ending in '|' still yields its last, empty piece; substr at
    // size() is valid and returns an empty string.
    while (i <= framework.size()) {
        const std::size_t j = framework.find('|', i);
        parts.push_back(framework.substr(i, j == std::string::npos ? std::string::npos : j - i));
        if (j == std::string::npos) break;
        i = j + 1;
    }
    for (std::size_t k = 0; k + 1 < parts.size(); k += 2) {
        if (parts[k].empty()) break;  // "||" ends the list
        out.push_back({parts[k], parts[k + 1]});
    }
    return out;
}

// Reads NUL-separated strings, description then pattern, until an empty description:
// "Text\0*.txt\0\0" is one pair. A null pointer means no filters.
std::vector<std::pair<std::string, std::string>> ParseFilterPairs(const char* pairs) {
    std::vector<std::pair<std::string, std::string>> out;
    if (!pairs) return out;
    // Bounded: a filter longer than this is not a filter.
    for (int n = 0; n < 256 && *pairs; ++n) {
        std::string desc = pairs;
        pairs += desc.size() + 1;
        std::string pat = pairs;
        pairs += pat.size() + 1;
        out.push_back({desc, pat});
        // An empty pattern is already the list's closing NUL and pairs now points past it, so
        // another turn would read beyond the list. The pair itself is kept.
        if (pat.empty()) break;
    }
    return out;
}

namespace {

// One request in a form that AskToolkit and AskHook both take. RunFileDialog changes only folder
// and fileName between attempts; filterIndex counts from 1.
struct FileAsk {
    bool save = false;
    HWND owner = 0;
    std::string title;
    std::string folder;
    std::string fileName;
    std::vector<std::pair<std::string, std::string>> filters;
    int filterIndex = 1;
    std::string defExt;
    std::uint32_t flags = 0;
};

// "Text Files(*.txt)" with "*.txt;*.log" -> "Text Files (*.txt *.log)": the toolkit reads the
// patterns from the last parentheses, which must hold the real ones.
QString QtFilter(const std::string& desc, const std::string& patterns) {
    std::string d = desc;
    if (!d.empty() && d.back() == ')') {
        // The last '(' is the one that matters: "Data (old) (*.dat)" keeps "Data (old)".
        const std::size_t open = d.rfind('(');
        if (open != std::string::npos) d = d.substr(0, open);
    }
    while (!d.empty() && d.back() == ' ') d.pop_back();
    std::string p = patterns;
    for (char& c : p) {
        if (c == ';' || c == ',') c = ' ';
    }
    return core::ToQt(d) + QStringLiteral(" (") + core::ToQt(p) + QStringLiteral(")");
}

// Empty when the path can't be converted; the callers then leave the dialog's starting directory
// alone.
std::string Native(const std::string& win) {
    std::string n;
    return base::NativePath(win, &n) ? n : std::string();
}

// A hook may answer in either form: a path that starts with '/' is converted, anything else passes
// through unchanged.
std::string ToWin(const std::string& path) {
    return (!path.empty() && path[0] == '/') ? base::WinPath(path) : path;
}

// Returns false on cancel or when there are no widgets, and touches the two outputs only after the
// user has accepted.
bool AskToolkit(const FileAsk& a, std::vector<std::string>* paths, int* filterIndex) {
    if (!HasWidgets()) return false;
    // Declared before the dialog, so the dialog is destroyed first and the owner is enabled and
    // activated after that.
    ModalScope scope(a.owner);
    QFileDialog dlg(scope.Parent(), core::ToQt(a.title));
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);  // the layer asks, scriptably
    dlg.setAcceptMode(a.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (a.save) {
        dlg.setFileMode(QFileDialog::AnyFile);
    } else if (a.flags & OFN_ALLOWMULTISELECT) {
        dlg.setFileMode(QFileDialog::ExistingFiles);
    } else {
        // Without OFN_FILEMUSTEXIST the user may type the name of a file that doesn't exist yet.
        dlg.setFileMode((a.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                      : QFileDialog::AnyFile);
    }
    QStringList names;
    for (const auto& [d, p] : a.filters) names << QtFilter(d, p);
    if (!names.isEmpty()) {
        dlg.setNameFilters(names);
        // Turns the 1-based index into a list position and keeps it in range: with three filters,
        // 0 selects names[0] and 9 selects names[2].
        const int i = std::clamp(a.filterIndex, 1, int(names.size())) - 1;
        dlg.selectNameFilter(names[i]);
    }
    dlg.setFilter(dlg.filter() & ~QDir::CaseSensitive);  // patterns match without case
    if (!a.folder.empty()) {
        const std::string n = Native(a.folder);
        if (!n.empty()) dlg.setDirectory(QString::fromUtf8(n.c_str()));
    }
    if (!a.fileName.empty()) dlg.selectFile(core::ToQt(a.fileName));
    if (dlg.exec() != QDialog::Accepted) return false;
    // The chosen filter goes back 1-based too. One that isn't found gives -1 + 1 = 0, which is
    // raised to 1.
    for (const QString& f : dlg.selectedFiles())
        paths->push_back(base::WinPath(f.toUtf8().toStdString()));
    *filterIndex = std::max(1, int(names.indexOf(dlg.selectedNameFilter())) + 1);
    return true;
}

// The hook gets a copy of the request and answers through the same record. Since filterIndex is
// filled in beforehand, a hook that leaves it alone returns the caller's filter.
bool AskHook(const std::function<bool(test::CommonDialogCall&)>& hook, const FileAsk& a,
             std::vector<std::string>* paths, int* filterIndex) {
    test::CommonDialogCall c;
    c.kind = a.save ? test::CommonDialogCall::Kind::Save : test::CommonDialogCall::Kind::Open;
    c.owner = a.owner;
    c.title = a.title;
    c.flags = a.flags;
    c.folder = a.folder;
    c.fileName = a.fileName;
    c.filters = a.filters;
    c.filterIndex = a.filterIndex;
    c.defExt = a.defExt;
    if (!hook(c)) return false;
    for (const std::string& p : c.paths) paths->push_back(ToWin(p));
    *filterIndex = c.filterIndex;
    return true;
}

// Any dot in the name counts, even a final one, so "report." gets no default extension. Dots in
// folder names don't count.
bool HasExtension(const std::string& path) {
    return base::PathFileName(path).find('.') != std::string::npos;
}

// The part after the last dot: "a.tar.gz" gives "gz"; "readme" and "readme." both give an empty
// string.
std::string ExtensionOf(const std::string& path) {
    const std::string name = base::PathFileName(path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// Stops at one character, so a lone "\" survives. "C:\Data\" becomes "C:\Data" and "C:\" becomes
// "C:".
std::string WithoutTrailingSeparator(std::string folder) {
    while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    return folder;
}

// Asks, completes and checks the answer, and asks again while it is refused; only an accepted
// answer that fits reaches the caller's record. False with a zero error means cancelled, false
// with an error code means that the record or its buffer was unusable.
bool RunFileDialog(OPENFILENAME* ofn, bool save) {
    SetLastError(0);
    if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) {
        SetLastError(CDERR_INITIALIZATION);
        return false;
    }
    FileAsk a;
    a.save = save;
    a.owner = ofn->hwndOwner;
    a.title = ofn->lpstrTitle ? ofn->lpstrTitle : (save ? "另存为" : "打开");
    a.filters = ParseFilterPairs(ofn->lpstrFilter);
    a.filterIndex = ofn->nFilterIndex ? int(ofn->nFilterIndex) : 1;
    a.defExt = ofn->lpstrDefExt ? ofn->lpstrDefExt : "";
    a.flags = ofn->Flags;
    // The buffer is also the input. strnlen keeps the read inside nMaxFile when the caller left no
    // NUL.
    const std::string initial(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
    if (initial.find('\\') != std::string::npos || initial.find('/') != std::string::npos) {
        a.folder = base::PathFolder(initial);
        a.fileName = base::PathFileName(initial);
    } else {
        a.fileName = initial;
    }
    // A folder given with the initial name wins over lpstrInitialDir.
    if (a.folder.empty() && ofn->lpstrInitialDir) a.folder = ofn->lpstrInitialDir;
    // Copied once, so all attempts of this call go to the same hook even if it is replaced
    // meanwhile.
    const auto hook = Hook();
    const bool open = !save;
    for (int attempt = 0; attempt < kMaxRetries; ++attempt) {
        std::vector<std::string> paths;
        int index = a.filterIndex;
        const bool ok = hook ? AskHook(hook, a, &paths, &index) : AskToolkit(a, &paths, &index);
        // Accepting without a path counts as cancelling.
        if (!ok || paths.empty()) return false;
        bool again = false;
        for (std::string& p : paths) {
            // The extension is added before the checks, because they must look at the final name.
            // With "txt", saving "report" always becomes "report.txt"; opening it does so only if
            // "report" is missing and "report.txt" exists. p is a reference, so the change stays
            // in the result.
            if (!a.defExt.empty() && !HasExtension(p)) {
                const std::string with = p + "." + a.defExt;
                if (save || (!base::PathExists(p) && base::PathExists(with))) p = with;
            }
            const std::string folder = base::PathFolder(p);
            // A bare name has no folder to check. This test applies to saving too, even when only
            // OFN_FILEMUSTEXIST is set.
            if ((a.flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !folder.empty() &&
                !base::IsFolder(folder)) {
                MessageBox(
                    a.owner,
                    base::Format("%s\n路径不存在。\n请检查路径是否正确，然后重试。", p.c_str()),
                    a.title, MB_OK | MB_ICONEXCLAMATION);
                again = true;
                break;
            }
            // A folder exists as a path but isn't a file that can be opened, so it is refused as
            // well.
            if (open && (a.flags & OFN_FILEMUSTEXIST) &&
                (!base::PathExists(p) || base::IsFolder(p))) {
                MessageBox(
                    a.owner,
                    base::Format("%s\n找不到文件。\n请检查文件名是否正确，然后重试。", p.c_str()),
                    a.title, MB_OK | MB_ICONEXCLAMATION);
                again = true;
                break;
            }
            // Any answer but Yes, closing the prompt included, brings the dialog back instead of
            // cancelling the whole call.
            if (save && (a.flags & OFN_OVERWRITEPROMPT) && base::PathExists(p)) {
                if (MessageBox(a.owner, base::Format("%s 已存在。\n要替换它吗？", p.c_str()),
                               a.title, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
                    again = true;
                    break;
                }
            }
        }
        if (again) {
            // The next attempt starts from the first path, even if a later one was refused, and
            // with any extension added above.
            a.folder = base::PathFolder(paths[0]);
            a.fileName = base::PathFileName(paths[0]);
            continue;
        }
        // Into the caller's buffer: one path, or the folder and the names for several.
        std::string out;
        std::uint16_t offset = 0;
        // Several files from "C:\Data" become "C:\Data\0a.txt\0b.txt\0\0", with offset 8 at the
        // first name. Only the first path's folder is written, so the names are taken to share it.
        // One file keeps its full path even when multiple selection is allowed.
        if ((a.flags & OFN_ALLOWMULTISELECT) && paths.size() > 1) {
            const std::string folder = WithoutTrailingSeparator(base::PathFolder(paths[0]));
            out = folder;
            out.push_back('\0');
            offset = std::uint16_t(out.size());
            for (const std::string& p : paths) {
                out += base::PathFileName(p);
                out.push_back('\0');
            }
        } else {
            out = paths[0];
            const std::string name = base::PathFileName(out);
            // "C:\Data\a.txt" has 13 bytes and its name 5, so the offset is 8.
            offset = std::uint16_t(out.size() - name.size());
            out.push_back('\0');
        }
        out.push_back('\0');
        // A single path needs its own NUL; the list its closing one too.
        const std::size_t need =
            ((a.flags & OFN_ALLOWMULTISELECT) && paths.size() > 1) ? out.size() : out.size() - 1;
        // On this path only the buffer's first two bytes and the last error change; offsets, title
        // and flags keep their old values.
        if (need > ofn->nMaxFile) {
            SetLastError(FNERR_BUFFERTOOSMALL);
            if (ofn->nMaxFile >= 2) {
                // The size it would take, in the first two bytes, as on Windows.
                const std::uint16_t n = std::uint16_t(std::min<std::size_t>(need, 0xFFFF));
                std::memcpy(ofn->lpstrFile, &n, 2);
            }
            return false;
        }
        // A single path that just fits loses only its second NUL here; a roomier buffer gets both.
        std::memcpy(ofn->lpstrFile, out.data(), std::min<std::size_t>(out.size(), ofn->nMaxFile));
        ofn->nFileOffset = offset;
        const std::string first = paths[0];
        const std::string name = base::PathFileName(first);
        const std::size_t dot = name.rfind('.');
        // Position of the first character after the last dot, counted from the start of the
        // buffer: for "C:\Data\a.txt", 8 + 1 + 1 = 10. It is 0 for several files or a name without
        // a dot.
        ofn->nFileExtension =
            (paths.size() == 1 && dot != std::string::npos) ? std::uint16_t(offset + dot + 1) : 0;
        if (ofn->lpstrFileTitle && ofn->nMaxFileTitle) {
            // One byte is held back for the NUL, and CharBoundary picks the cut so that a long
            // name doesn't end within a character.
            const std::size_t n = base::CharBoundary(name, ofn->nMaxFileTitle - 1);
            std::memcpy(ofn->lpstrFileTitle, name.data(), n);
            ofn->lpstrFileTitle[n] = 0;
        }
        ofn->nFilterIndex = std::uint32_t(index);
        ofn->Flags &= ~OFN_EXTENSIONDIFFERENT;
        // Only the first path is compared, without regard to case. A name with no extension also
        // differs from a non-empty default.
        if (!a.defExt.empty() && !base::EqualsNoCase(ExtensionOf(first), a.defExt))
            ofn->Flags |= OFN_EXTENSIONDIFFERENT;
        return true;
    }
    return false;
}

}  // namespace

bool GetOpenFileName(OPENFILENAME* ofn) { return RunFileDialog(ofn, false); }
bool GetSaveFileName(OPENFILENAME* ofn) { return RunFileDialog(ofn, true); }

// ---- FileDialog

FileDialog::FileDialog(bool bOpenFileDialog, const char* lpszDefExt, const char* lpszFileName,
                       std::uint32_t dwFlags, const char* lpszFilter, Window* pParentWnd)
    : open_(bOpenFileDialog), parent_(pParentWnd), file_(260, '\0') {
    if (lpszDefExt) defExt_ = lpszDefExt;
    // Rebuilds "Text|*.txt||" as "Text\0*.txt\0\0", the form that ParseFilterPairs reads later.
    if (lpszFilter && *lpszFilter) {
        for (const auto& [d, p] : ParseFilter(lpszFilter)) {
            filter_ += d;
            filter_.push_back('\0');
            filter_ += p;
            filter_.push_back('\0');
        }
        filter_.push_back('\0');
    }
    if (lpszFileName) {
        const std::string name = lpszFileName;
        // file_ starts as 260 zero bytes and at most 259 are filled, so the text is terminated
        // without a further write.
        const std::size_t n = base::CharBoundary(name, file_.size() - 1);
        std::memcpy(file_.data(), name.data(), n);
    }
    // These pointers lead into the object's own members, so they are taken after the strings are
    // complete; growing a string afterwards could move its storage.
    m_ofn.lpstrFile = file_.data();
    m_ofn.nMaxFile = std::uint32_t(file_.size());
    m_ofn.lpstrFilter = filter_.empty() ? nullptr : filter_.data();
    m_ofn.lpstrDefExt = defExt_.empty() ? nullptr : defExt_.c_str();
    m_ofn.Flags = dwFlags | OFN_EXPLORER | OFN_ENABLESIZING;
    m_ofn.lpstrFileTitle = fileTitle_;
    m_ofn.nMaxFileTitle = sizeof(fileTitle_);
}

int FileDialog::DoModal() {
    // An owner already in m_ofn wins, then the parent, then the active window, then the main
    // window. The choice is stored, so a later call uses it again.
    if (!m_ofn.hwndOwner) {
        if (parent_) {
            m_ofn.hwndOwner = parent_->m_hWnd;
        } else {
            m_ofn.hwndOwner = GetActiveWindow() ? GetActiveWindow() : GetMainWindow();
        }
    }
    const bool ok = open_ ? GetOpenFileName(&m_ofn) : GetSaveFileName(&m_ofn);
    return ok ? IDOK : IDCANCEL;
}

namespace {
// The strings of a result buffer: one path, or a folder followed by names.
std::vector<std::string> Strings(const OPENFILENAME& ofn) {
    std::vector<std::string> out;
    if (!ofn.lpstrFile) return out;
    std::size_t i = 0;
    while (i < ofn.nMaxFile && ofn.lpstrFile[i]) {
        const std::size_t len = strnlen(ofn.lpstrFile + i, ofn.nMaxFile - i);
        out.emplace_back(ofn.lpstrFile + i, len);
        i += len + 1;
        if (!(ofn.Flags & OFN_ALLOWMULTISELECT)) break;
    }
    return out;
}
}  // namespace

// A single string is a full path already. With more, the first is the folder, so the result is the
// first file chosen.
std::string FileDialog::GetPathName() const {
    const std::vector<std::string> s = Strings(m_ofn);
    if (s.empty()) return {};
    if (s.size() == 1) return s[0];
    return s[0] + "\\" + s[1];
}

std::string FileDialog::GetFileName() const { return base::PathFileName(GetPathName()); }

std::string FileDialog::GetFileExt() const { return ExtensionOf(GetPathName()); }

// Without the last extension: "a.tar.gz" gives "a.tar". The lpstrFileTitle buffer, by contrast,
// keeps the extension.
std::string FileDialog::GetFileTitle() const {
    const std::string name = GetFileName();
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string FileDialog::GetFolderPath() const {
    return WithoutTrailingSeparator(base::PathFolder(GetPathName()));
}

// A position is the index of a name in Strings(), where 0 holds the folder; that leaves 0 free to
// mean the end.
std::uintptr_t FileDialog::GetStartPosition() const { return Strings(m_ofn).empty() ? 0 : 1; }

// Returns the path at pos and moves pos on. With {folder, a, b}, position 1 gives folder\a and
// moves to 2, then 2 gives folder\b and sets 0. A position past the list gives an empty path and
// 0.
std::string FileDialog::GetNextPathName(std::uintptr_t& pos) const {
    const std::vector<std::string> s = Strings(m_ofn);
    if (pos == 0 || s.empty()) {
        pos = 0;
        return {};
    }
    if (s.size() == 1) {
        pos = 0;
        return s[0];
    }
    const std::size_t i = pos;  // 1-based index of the name
    std::string path = i < s.size() ? s[0] + "\\" + s[i] : std::string();
    pos = i + 1 < s.size() ? i + 1 : 0;
    return path;
}

// ---- folders

bool BrowseForFolder(HWND owner, const std::string& title, const std::string& startFolder,
                     std::string* folder, int maxBytes) {
    SetLastError(0);
    if (!folder) return false;
    std::string chosen;
    if (const auto hook = Hook()) {
        test::CommonDialogCall c;
        c.kind = test::CommonDialogCall::Kind::Folder;
        c.owner = owner;
        c.title = title;
        c.folder = startFolder;
        if (!hook(c) || c.paths.empty()) return false;
        chosen = ToWin(c.paths[0]);
    } else {
        if (!HasWidgets()) return false;
        ModalScope scope(owner);
        QFileDialog dlg(scope.Parent(),
                        core::ToQt(title.empty() ? std::string("浏览文件夹") : title));
        dlg.setOption(QFileDialog::DontUseNativeDialog, true);
        dlg.setOption(QFileDialog::ShowDirsOnly, true);
        dlg.setFileMode(QFileDialog::Directory);
        const std::string n = startFolder.empty() ? std::string() : Native(startFolder);
        if (!n.empty()) dlg.setDirectory(QString::fromUtf8(n.c_str()));
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
        chosen = base::WinPath(dlg.selectedFiles().front().toUtf8().toStdString());
    }
    chosen = WithoutTrailingSeparator(chosen);
    // maxBytes includes the terminating NUL, so 260 admits at most 259 bytes. Zero or less means
    // no limit.
    if (maxBytes > 0 && int(chosen.size()) >= maxBytes) {
        SetLastError(FNERR_BUFFERTOOSMALL);
        return false;
    }
    *folder = chosen;
    return true;
}

}  // namespace ui
