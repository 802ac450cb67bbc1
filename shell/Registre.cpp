/*
 * Keeps the "Session" settings, and packs and enciphers a login as a line of hexadecimal text.
 * Settings calls go through the one registreSession object under cheminBase, both set by
 * InitialiserRegistre and dropped by LibererRegistre; outside that span reads give "" and writes
 * do nothing. ChiffrerIdentifiants wraps the text with Emballer, then runs it through a chain of
 * keys derived from GraineChiffrement; deciphering walks the chain backwards and lets Deballer
 * judge the result. The block functions pass ciphertext as hexadecimal and clear text as raw
 * bytes.
 */
#include "shell/Registre.h"

#include "runtime/SysUtils.h"
#include "runtime/Journal.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace {

constexpr std::size_t TailleMaximaleValeur = 16383;
const char* const GrainePrecedente = "5D27C8E3B96F14D0E";

std::unique_ptr<Registre::TRegistre> registreSession;
std::string cheminBase;
std::int32_t nombreBases = 0;

// Gives the 16 raw bytes of the digest, not its text. They may contain zero bytes, hence the
// explicit length when the string is built. aes uses them directly as its key.
std::string md5(const std::string& texte)
{
    unsigned char sortie[16];
    unsigned int n = 0;
    if (EVP_Digest(texte.data(), texte.size(), sortie, &n, EVP_md5(), nullptr) != 1 || n != 16)
        throw std::runtime_error("MD5 indisponible");
    return std::string(reinterpret_cast<char*>(sortie), 16);
}

// Deleter that frees the OpenSSL context on every way out of aes, the exception included.
struct Contexte {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

// AES-128 of one 16-byte block, electronic codebook, key MD5(cle).
std::string aes(const std::string& cle, const std::string& bloc, bool chiffrer)
{
    std::string k = md5(cle);
    std::unique_ptr<EVP_CIPHER_CTX, Contexte> ctx(EVP_CIPHER_CTX_new());
    // Larger than the block because OpenSSL may write up to one block more than the input length
    // in an update.
    unsigned char sortie[32];
    int l = 0;
    // The chain stops at the first call that fails. Padding is turned off before the update: with
    // it on, deciphering would hold the block back for a final call and l would be 0 instead of
    // 16. bloc must hold at least 16 bytes, which both callers see to.
    bool ok = ctx
              && EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr,
                                   reinterpret_cast<const unsigned char*>(k.data()), nullptr, chiffrer ? 1 : 0) == 1
              && EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1
              && EVP_CipherUpdate(ctx.get(), sortie, &l, reinterpret_cast<const unsigned char*>(bloc.data()), 16) == 1
              && l == 16;
    // Done before the test so that the key is overwritten on the failure path too.
    std::fill(k.begin(), k.end(), '\0');
    if (!ok)
        throw std::runtime_error("AES indisponible");
    return std::string(reinterpret_cast<char*>(sortie), 16);
}

int chiffreHexa(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string chiffrerBloc(const std::string& cle, const std::string& bloc) { return ChaineVersHexa(aes(cle, bloc, true)); }

// Returns the clear bytes in hexadecimal as well, so the callers apply HexaVersChaine once more to
// get the text.
std::string dechiffrerBloc(const std::string& cle, const std::string& hexa)
{
    return ChaineVersHexa(aes(cle, HexaVersChaine(hexa), false));
}

std::string chiffrerBlocs(const std::string& texte, const std::string& cle)
{
    std::string sortie;
    for (std::size_t i = 0; i < texte.size(); i += 16) {
        std::string bloc = texte.substr(i, 16);
        // Fills the last block with the character '0', not with zero bytes: 20 characters become
        // two blocks, the second with 12 added zeros, and 64 hexadecimal digits. Nothing here
        // records the real length; Emballer stores it for that reason.
        bloc.resize(16, '0');
        sortie += chiffrerBloc(cle, bloc);
    }
    return sortie;
}

std::string dechiffrerBlocs(const std::string& hexa, const std::string& cle)
{
    // One block is 32 hexadecimal digits; any other division of the text gives "" rather than a
    // partial result.
    if (hexa.size() % 32 != 0)
        return {};
    const std::string h = UpperCase(hexa);
    std::string sortie;
    for (std::size_t i = 0; i < h.size(); i += 32)
        sortie += HexaVersChaine(dechiffrerBloc(cle, h.substr(i, 32)));
    return sortie;
}

// K(0) = seed; K(j) = MD5 text of K(j-1) followed by one character, then the seed.
std::string cleNumero(int j, const std::string& graine)
{
    std::string k = graine;
    // The added character is 14 for i = 1, 28 for i = 2, and 0 for i = 14 (200 modulo 200), which
    // std::string carries like any other. Each call starts again from the seed, so key j costs j
    // digests. Changing this formula makes the texts already enciphered unreadable.
    for (unsigned i = 1; i <= static_cast<unsigned>(j); ++i)
        k = EmpreinteMD5(k + static_cast<char>((i * 100u / 7u) % 200u)) + graine;
    return k;
}

} // namespace

namespace Registre {

void TRegistre::EcrireValeur(TypeCleRacine racine, const std::string& nom, const std::string& valeur,
                             const std::string& chemin)
{
    Erreur = false;
    const std::string v = valeur.substr(0, TailleMaximaleValeur + 1);
    const auto statut = platform::SettingsStore::writeString(racine, chemin, nom, v);
    if (statut == platform::SettingsStatus::Ok)
        return;
    MessageErreur = Format("CreateKey failed for path \"%s\"", {chemin});
    Erreur = true;
}

void TRegistre::EcrireValeurMachine(const std::string& chemin, const std::string& nom, const std::string& valeur)
{
    EcrireValeur(platform::SettingsScope::Machine, nom, valeur, chemin);
}

void TRegistre::LireValeur(TypeCleRacine racine, const std::string& nom, const std::string& chemin,
                           std::string& valeur)
{
    Erreur = false;
    valeur.clear();
    std::string lu;
    const auto statut = platform::SettingsStore::readString(racine, chemin, nom, lu);
    // Only a missing key gets the OpenKey text; every other failure, an oversized value included,
    // is reported as a value not found.
    if (statut == platform::SettingsStatus::KeyNotFound) {
        MessageErreur = Format("OpenKey failed for path \"%s\"", {chemin});
        Erreur = true;
        return;
    }
    if (statut != platform::SettingsStatus::Ok || lu.size() > TailleMaximaleValeur) {
        MessageErreur = Format("Key \"%s\" not found in path \"%s\"", {nom, chemin});
        Erreur = true;
        return;
    }
    // Keeps what precedes the first zero byte; when there is none, find gives npos and the whole
    // value is kept.
    valeur = lu.substr(0, lu.find('\0'));
}

void TRegistre::LireValeurMachine(const std::string& chemin, const std::string& nom, std::string& valeur)
{
    LireValeur(platform::SettingsScope::Machine, nom, chemin, valeur);
}

void TRegistre::LireValeurUtilisateur(const std::string& chemin, const std::string& nom, std::string& valeur)
{
    LireValeur(platform::SettingsScope::User, nom, chemin, valeur);
}

} // namespace Registre

Registre::TRegistre* RegistreSession() { return registreSession.get(); }
const std::string& CheminBase() { return cheminBase; }
std::int32_t NombreBasesMemorisees() { return nombreBases; }

void InitialiserRegistre(TypeProcedureVersion version, std::int32_t n)
{
    // The register object and cheminBase must both exist before LireValeurSession is called below,
    // since it uses them.
    registreSession = std::make_unique<Registre::TRegistre>();
    TypeVersion v;
    if (version)
        version(v);
    cheminBase = "Software\\Ostral Logiciels\\" + v.Nom + "\\" + std::to_string(v.Parties[0]) + "."
                 + std::to_string(v.Parties[1]) + "\\";
    const std::string texte = LireValeurSession("NombreBasesMemorisees");
    // The default, for example 3 when n is 7; it stands when no value is stored.
    nombreBases = n >> 1;
    if (!texte.empty() && !TryStrToInt(texte, nombreBases)) {
        // Set again so that the default holds whatever the failed conversion left in the variable.
        nombreBases = n >> 1;
        Journaliser(NiveauJournal::Erreur, "Param\xE8tre NombreBasesMemorisees incorrect (\"" + texte
                                               + "\") : la valeur " + std::to_string(nombreBases) + " est prise.");
    }
    EcrireValeurSession("NombreBasesMemorisees", std::to_string(nombreBases));
}

// cheminBase is emptied too, which makes GraineChiffrement fall back to the built-in seed. The
// number of bases keeps its last value.
void LibererRegistre()
{
    registreSession.reset();
    cheminBase.clear();
}

std::string LireValeurSession(const std::string& nom)
{
    if (!registreSession)
        return {};
    std::string valeur;
    registreSession->LireValeurMachine(cheminBase + "Session", nom, valeur);
    // An empty machine value counts as absent. The second read resets Erreur, so the test below
    // concerns the last read made.
    if (valeur.empty())
        registreSession->LireValeurUtilisateur(cheminBase + "Session", nom, valeur);
    return registreSession->Erreur ? std::string() : valeur;
}

void EcrireValeurSession(const std::string& nom, const std::string& valeur)
{
    if (registreSession)
        registreSession->EcrireValeurMachine(cheminBase + "Session", nom, valeur);
}

// Reads the store directly, so the Erreur flag of the session's register is left alone, and it
// looks at the machine's settings only. The same seed must be in force for enciphering and
// deciphering; with another, the digest check in Deballer fails.
std::string GraineChiffrement()
{
    std::string graine;
    if (!cheminBase.empty()
        && platform::SettingsStore::readString(platform::SettingsScope::Machine, cheminBase + "Session",
                                               "GraineChiffrement", graine) == platform::SettingsStatus::Ok
        && !graine.empty())
        return graine;
    return GrainePrecedente;
}

std::string ChaineVersHexa(const std::string& texte)
{
    static const char chiffres[] = "0123456789ABCDEF";
    std::string sortie;
    sortie.reserve(texte.size() * 2);
    // Taken as unsigned so that c >> 4 stays between 0 and 15 for accented characters: the byte
    // 0xE9 gives "E9".
    for (unsigned char c : texte) {
        sortie += chiffres[c >> 4];
        sortie += chiffres[c & 15];
    }
    return sortie;
}

std::string HexaVersChaine(const std::string& texte)
{
    std::string sortie;
    sortie.reserve(texte.size() / 2);
    // Goes by whole pairs, so a lone last character is ignored: "3FA" gives the single byte 0x3F.
    for (std::size_t i = 0; i + 1 < texte.size(); i += 2) {
        const int h = chiffreHexa(texte[i]), l = chiffreHexa(texte[i + 1]);
        if (h < 0 || l < 0)
            throw EConvertError("'$" + texte.substr(i, 2) + "' n'est pas une valeur enti\xE8re correcte");
        sortie += static_cast<char>(h << 4 | l);
    }
    return sortie;
}

std::string EmpreinteMD5(const std::string& texte) { return ChaineVersHexa(md5(texte)); }

// Layout: 32 digits of the digest of text and key, 10 decimal digits of length, then 32 digits per
// block. A text of 5 characters gives 32 + 10 + 32 = 74 characters, with "0000000005" in the
// middle.
std::string Emballer(const std::string& texte, const std::string& cle)
{
    std::string longueur = std::to_string(texte.size());
    if (longueur.size() < 10)
        longueur.insert(0, 10 - longueur.size(), '0');
    return EmpreinteMD5(texte + cle) + longueur + chiffrerBlocs(texte, cle);
}

std::string Deballer(const std::string& texte, const std::string& cle)
{
    // 42 is the digest plus the length. An empty text packs to exactly 42 characters and so comes
    // back as "", like a refused one.
    if (texte.size() <= 42 || (texte.size() - 42) % 32 != 0)
        return {};
    const std::string t = UpperCase(texte);
    const std::string controle = t.substr(0, 32);
    int nombre = 0;
    const std::string chiffres = t.substr(32, 10);
    // The digit test comes first to refuse signs and spaces; ten digits may still exceed an int,
    // and the conversion then fails.
    if (chiffres.find_first_not_of("0123456789") != std::string::npos || !TryStrToInt(chiffres, nombre))
        nombre = 0;
    if (nombre <= 0)
        return {};
    std::string clair;
    try {
        for (std::size_t i = 42; i + 32 <= t.size(); i += 32)
            clair += HexaVersChaine(dechiffrerBloc(cle, t.substr(i, 32)));
    } catch (const EConvertError&) {
        return {}; // an altered text: its blocks are not hexadecimal
    }
    // Removes the '0' characters that filled the last block. The minimum keeps an announced length
    // that is too large from extending the text with zero bytes.
    clair.resize(std::min<std::size_t>(clair.size(), static_cast<std::size_t>(nombre)));
    // The digest covers the text and the key, so an altered text and a wrong key are both caught
    // here.
    if (EmpreinteMD5(clair + cle) != controle)
        return {};
    return clair;
}

std::string ChiffrerIdentifiants(const std::string& texte, bool chiffrer)
{
    const std::string graine = GraineChiffrement();
    if (chiffrer) {
        // The six zeros bring the length to a multiple of 16 (74 + 6 = 80, five blocks), so no
        // round adds filling and the size stays the same through all 100.
        std::string donnees = Emballer(texte, graine) + "000000";
        std::string precedente = cleNumero(0, graine);
        for (int j = 1; j <= 100; ++j) {
            std::string cle = cleNumero(j, graine);
            // A round enciphers under key j-1, then deciphers under key j. precedente carries the
            // key over, which avoids deriving it twice.
            donnees = dechiffrerBlocs(chiffrerBlocs(donnees, precedente), cle);
            precedente = std::move(cle);
        }
        return ChaineVersHexa(donnees);
    }
    std::string donnees = HexaVersChaine(texte);
    // Undoes the rounds from the last to the first, with the two keys exchanged.
    for (int j = 100; j >= 1; --j)
        donnees = dechiffrerBlocs(chiffrerBlocs(donnees, cleNumero(j, graine)), cleNumero(j - 1, graine));
    // The rounds give whole blocks, so fewer than 6 bytes means there was nothing to decipher.
    if (donnees.size() < 6)
        return {};
    donnees.resize(donnees.size() - 6);
    return Deballer(donnees, graine);
}
