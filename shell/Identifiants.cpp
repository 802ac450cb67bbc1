/*
 * Converts a login between its one-line text and its two fields, and carries that text from a file
 * or the command line, or to a file. Both readers end in AnalyserIdentifiants and the writer
 * starts from FormaterIdentifiants, so these two must agree on the layout. The file and
 * command-line functions overwrite their working text once they are done with it.
 */
#include "shell/Identifiants.h"

#include "platform/FileReplacement.h"
#include "runtime/SysUtils.h"
#include "shell/Registre.h"
#include "runtime/Journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>

namespace {

void effacer(std::string& s)
{
    // The volatile pointer obliges the compiler to keep these writes, although the text is cleared
    // right after and its bytes are not read again.
    volatile char* p = s.data();
    for (std::size_t i = 0; i < s.size(); ++i)
        p[i] = 0;
    s.clear();
}

} // namespace

void TIdentifiants::Effacer()
{
    effacer(CodeUtilisateur);
    effacer(MotDePasse);
}

TIdentifiants AnalyserIdentifiants(const std::string& texte)
{
    TIdentifiants r;
    if (texte.empty())
        return r;
    std::size_t blanc = texte.find(' ');
    // With "abc" this gives 2, so debut becomes 3, the end of the text, and both fields stay
    // empty. The empty text has already returned, so the subtraction cannot wrap.
    if (blanc == std::string::npos)
        blanc = texte.size() - 1;
    int n = 0;
    const std::string nombre = texte.substr(0, blanc);
    // The digit test runs before the conversion so that a minus sign never reaches it: n is cast
    // to an unsigned size below.
    if (nombre.empty() || nombre.find_first_not_of("0123456789") != std::string::npos || !TryStrToInt(nombre, n))
        n = 0;
    const std::size_t debut = blanc + 1;
    if (debut < texte.size()) {
        // For "5 abcdefg", debut is 2, the code is "abcde", suite is 7 and the password is "fg". A
        // length beyond the end takes all that remains as the code and leaves no password.
        r.CodeUtilisateur = texte.substr(debut, static_cast<std::size_t>(n));
        const std::size_t suite = debut + static_cast<std::size_t>(n);
        if (suite < texte.size())
            r.MotDePasse = texte.substr(suite, 255);
    }
    return r;
}

std::string FormaterIdentifiants(const TIdentifiants& identifiants)
{
    return std::to_string(identifiants.CodeUtilisateur.size()) + " " + identifiants.CodeUtilisateur
           + identifiants.MotDePasse;
}

ResultatLectureIdentifiants LireFichierIdentifiants(const std::string& chemin, TIdentifiants& identifiants)
{
    if (chemin.empty())
        return ResultatLectureIdentifiants::Absent;
    // Opened once: the checks below are made on the file that is read, not
    // on whatever the name points to at another moment. A link is refused.
    const int fd = ::open(chemin.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? ResultatLectureIdentifiants::Absent
                                                   : ResultatLectureIdentifiants::Illisible;
    // Closes the descriptor on every return below.
    struct Fermeture {
        int fd;
        ~Fermeture() { ::close(fd); }
    } fermeture{fd};
    struct stat st {};
    // O_NONBLOCK keeps the open from waiting on a named pipe; this test then turns the pipe away
    // before any read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return ResultatLectureIdentifiants::Illisible;
    if (st.st_mode & (S_IRWXG | S_IRWXO))
        return ResultatLectureIdentifiants::TropOuvert;
    // A login is a few hundred bytes at most.
    constexpr std::size_t TailleMaximale = 4096;
    // One byte above the limit, so that a longer file shows itself: 4096 bytes are accepted, while
    // 4097 fill the buffer and are refused.
    std::string texte(TailleMaximale + 1, '\0');
    std::size_t lu = 0;
    while (lu < texte.size()) {
        const ssize_t n = ::read(fd, texte.data() + lu, texte.size() - lu);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            effacer(texte);
            return ResultatLectureIdentifiants::Illisible;
        }
        if (n == 0)
            break;
        lu += static_cast<std::size_t>(n);
    }
    if (lu > TailleMaximale) {
        effacer(texte);
        return ResultatLectureIdentifiants::Illisible;
    }
    texte.resize(lu);
    if (!texte.empty() && texte.back() == '\n')
        texte.pop_back();
    // Tested after the line feed, so that a "\r\n" ending loses both characters.
    if (!texte.empty() && texte.back() == '\r')
        texte.pop_back();
    identifiants = AnalyserIdentifiants(texte);
    effacer(texte);
    return ResultatLectureIdentifiants::Lu;
}

bool EcrireFichierIdentifiants(const std::string& chemin, const TIdentifiants& identifiants)
{
    std::string texte = FormaterIdentifiants(identifiants) + "\n";
    // Mode 0600 leaves the group and other bits clear, as LireFichierIdentifiants requires.
    const bool ok = platform::replaceFile(chemin, texte, 0600);
    effacer(texte);
    return ok;
}

std::string CheminIdentifiantsService()
{
    const char* dossier = std::getenv("CREDENTIALS_DIRECTORY");
    // A variable set to nothing counts as unset; LireFichierIdentifiants answers Absent for the
    // empty path.
    if (!dossier || !*dossier)
        return {};
    return std::string(dossier) + "/login";
}

TIdentifiants DechiffrerIdentifiantsLigneDeCommande(const std::string& parametre)
{
    if (parametre.empty())
        return {};
    std::string texte;
    try {
        texte = ChiffrerIdentifiants(parametre, false);
    } catch (const EConvertError&) {
        Journaliser(NiveauJournal::Erreur, "Identifiants de la ligne de commande illisibles : ils sont ignor\xE9s.");
        return {};
    }
    if (texte.empty()) {
        Journaliser(NiveauJournal::Erreur, "Identifiants de la ligne de commande incorrects : ils sont ignor\xE9s.");
        return {};
    }
    TIdentifiants r = AnalyserIdentifiants(texte);
    effacer(texte);
    return r;
}
