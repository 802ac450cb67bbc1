/*
 * Answers existence, size and full-name questions about files and folders, and copies files. Names
 * arrive in Windows-1252 and pass through chemin, or the same conversion, before reaching the file
 * system. The existence tests and the copy use error codes, so a file system error reads as false.
 */
#include "runtime/OLFile.h"

#include "platform/CodePage.h"
#include "runtime/Stream.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

fs::path chemin(const std::string& nom)
{
    return fs::path(platform::windows1252ToUtf8(nom));
}

} // namespace

bool TDirectory::Existe(const std::string& c)
{
    std::error_code ec;
    return !c.empty() && fs::is_directory(chemin(c), ec);
}

bool TFile::Existe(const std::string& nom)
{
    std::error_code ec;
    return !nom.empty() && fs::is_regular_file(chemin(nom), ec);
}

bool TPath::Existe(const std::string& c)
{
    return TFile::Existe(c) || TDirectory::Existe(c);
}

int64_t TFile::Taille(const std::string& nom)
{
    FileStream f(platform::windows1252ToUtf8(nom), fmOpenRead | fmShareDenyNone);
    return f.Size();
}

std::string TFile::NomComplet(const std::string& nom)
{
    // Only a slash counts as a folder part: "a/b.txt" comes back as it is, still relative, while
    // "b.txt" in /tmp becomes "/tmp/b.txt".
    if (nom.find('/') != std::string::npos)
        return nom;
    std::error_code ec;
    fs::path courant = fs::current_path(ec);
    if (ec)
        return nom;
    return platform::utf8ToWindows1252((courant / chemin(nom)).string());
}

bool CopierFichier(const std::string& source, const std::string& destination, uint8_t remplacer)
{
    std::error_code ec;
    if (!fs::is_regular_file(chemin(source), ec))
        return false;
    // With any value but 1, copy_file reports an existing destination as an error, hence false.
    auto options = remplacer == 1 ? fs::copy_options::overwrite_existing : fs::copy_options::none;
    return fs::copy_file(chemin(source), chemin(destination), options, ec) && !ec;
}
