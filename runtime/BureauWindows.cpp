/*
 * Builds a .desktop launcher as text and writes it in one go into the desktop or applications
 * folder. Incoming Windows-1252 texts are converted to UTF-8 first, then escaped for the place
 * they take in the file. The Exec line passes through two layers, command-line quoting and then
 * the escaping of file values, and their order matters. A caller prepares each argument with
 * ArgumentRaccourci, joins them, and hands the result to CreerRaccourci.
 */
#include "runtime/BureauWindows.h"

#include "platform/CodePage.h"
#include "platform/FileReplacement.h"
#include "platform/ShellFolders.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A value of a .desktop file (UTF-8): no line breaks, backslash escaped.
std::string echapper(const std::string& utf8)
{
    std::string r;
    // Going byte by byte is enough: every byte of a multi-byte UTF-8 character is 0x80 or above
    // and cannot match these cases.
    for (char c : utf8) {
        switch (c) {
        case '\\': r += "\\\\"; break;
        case '\n': r += "\\n"; break;
        case '\r': r += "\\r"; break;
        case '\t': r += "\\t"; break;
        default: r.push_back(c);
        }
    }
    return r;
}

// The program's path as an argument of the Exec key: quoted, with the
// characters reserved inside quotes escaped, '%' doubled.
std::string executable(const std::string& cible1252)
{
    std::string r = "\"";
    for (char c : platform::windows1252ToUtf8(cible1252)) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            r.push_back('\\');
        // A single '%' introduces a field code in an Exec key, so a literal one is written twice:
        // "50%" becomes "50%%".
        if (c == '%')
            r.push_back('%');
        r.push_back(c);
    }
    return r + "\"";
}

std::string doublerPourcents(const std::string& s)
{
    std::string r;
    for (char c : s) {
        r.push_back(c);
        if (c == '%')
            r.push_back('%');
    }
    return r;
}

std::string valeur(const std::string& texte1252)
{
    return echapper(platform::windows1252ToUtf8(texte1252));
}

} // namespace

uint8_t CreerRaccourci(const std::string& nom, const std::string& cible, const std::string& arguments,
                       const std::string& icone, const std::string& description, const std::string& repertoire,
                       uint8_t emplacement, const std::string& sousDossier)
{
    // Exceptions from conversions, paths or allocation all end as result 1; none reaches the
    // caller.
    try {
        std::string dossier;
        if (emplacement == RaccourciBureau)
            dossier = platform::shellFolder(platform::ShellFolder::Desktop);
        else if (emplacement == RaccourciMenuDemarrer)
            dossier = platform::shellFolder(platform::ShellFolder::Applications);
        // A location without a folder leaves dossier empty, and the call ends here before anything
        // is created on disk.
        if (dossier.empty())
            return 0;

        // Only the last path component is kept: "a/b" gives "b", while "a/" gives an empty name
        // and result 1.
        fs::path nomUtf8(platform::windows1252ToUtf8(nom));
        std::string base = nomUtf8.filename().string();
        if (base.empty())
            return 1;
        fs::path complet(dossier);
        if (!sousDossier.empty())
            complet /= platform::windows1252ToUtf8(sousDossier);
        complet /= base + ".desktop";

        std::error_code ec;
        // Tested before the folders are created, so an existing launcher is left alone and
        // reported as 2.
        if (fs::exists(complet, ec))
            return 2;
        fs::create_directories(complet.parent_path(), ec);

        std::string exec = executable(cible);
        // The arguments are not quoted here, as that would merge them into one; only their percent
        // signs are doubled.
        if (!arguments.empty())
            exec += " " + doublerPourcents(platform::windows1252ToUtf8(arguments));
        std::string texte = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
        texte += "Name=" + echapper(fs::path(base).stem().string()) + "\n";
        if (!description.empty())
            texte += "Comment=" + valeur(description) + "\n";
        // The second escaping doubles the backslashes added by the quoting: a '$' in the path
        // becomes \$ in exec and \\$ in the file. Reading the file undoes the layers in reverse.
        texte += "Exec=" + echapper(exec) + "\n";
        if (!icone.empty())
            texte += "Icon=" + valeur(icone) + "\n";
        if (!repertoire.empty())
            texte += "Path=" + valeur(repertoire) + "\n";
        texte += "Terminal=false\n";

        // Desktop entries are marked executable to be trusted by the desktop.
        return platform::replaceFile(complet.string(), texte, 0755) ? 0 : 1;
    } catch (...) {
        return 1;
    }
}

std::string ArgumentRaccourci(const std::string& texte)
{
    // '%' is left single because CreerRaccourci doubles it over the whole argument text; doubling
    // here too would yield four.
    std::string r = "\"";
    for (char c : texte) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            r.push_back('\\');
        r.push_back(c);
    }
    return r + "\"";
}
