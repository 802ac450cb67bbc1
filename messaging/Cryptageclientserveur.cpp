/*
 * Turns plain bytes into self-checking cipher blocks and back through OpenSSL. A caller sets Cle
 * and Sens, then DefinirDonnees, sizes its output from TailleResultat and calls Executer; the
 * static Chiffrer and Dechiffrer run that sequence in one go. Both directions pass through a
 * reused work buffer and appliquerCtr, which derives key and counter afresh from the key string.
 * The padding source is shared by the whole process. A bad block gives false, while an OpenSSL
 * failure throws std::runtime_error.
 */
#include "messaging/Cryptageclientserveur.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

// Built on first call, so code running during static initialisation can already use it.
std::function<void(std::uint8_t*)>& sourceBourrage()
{
    static std::function<void(std::uint8_t*)> source;
    return source;
}

void md5(const std::uint8_t* p, std::size_t n, std::uint8_t out[16])
{
    unsigned int len = 0;
    if (EVP_Digest(p, n, out, &len, EVP_md5(), nullptr) != 1 || len != 16)
        throw std::runtime_error("MD5 indisponible");
}

// Lets unique_ptr free the context on every exit, throws included.
struct CtxDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

// Key MD5(key string), counter AES_K(0^16), then CTR over n bytes. OpenSSL's
// CTR mode increments the whole 16-byte counter as one big-endian integer.
void appliquerCtr(const std::string& cle, const std::uint8_t* in, std::uint8_t* out, std::size_t n)
{
    std::uint8_t k[16];
    std::uint8_t compteur[16] = {};
    md5(reinterpret_cast<const std::uint8_t*>(cle.data()), cle.size(), k);
    std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter> ctx(EVP_CIPHER_CTX_new());
    int l = 0;
    bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, k, nullptr) == 1 &&
              EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1;
    std::uint8_t zero[16] = {};
    ok = ok && EVP_EncryptUpdate(ctx.get(), compteur, &l, zero, 16) == 1 && l == 16;
    // The same context is switched from the single ECB block to CTR. CTR only XORs a keystream, so
    // dechiffrer uses this function unchanged.
    ok = ok && EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_ctr(), nullptr, k, compteur) == 1;
    std::size_t fait = 0;
    while (ok && fait < n) {
        // EVP takes an int length, so long input goes in pieces of at most 1 GiB; the context
        // keeps the keystream position between them.
        const int morceau = static_cast<int>(std::min<std::size_t>(n - fait, 1 << 30));
        ok = EVP_EncryptUpdate(ctx.get(), out + fait, &l, in + fait, morceau) == 1 && l == morceau;
        fait += static_cast<std::size_t>(morceau);
    }
    // Wiped before the throw, so a failed cipher call leaves neither array filled.
    OPENSSL_cleanse(k, sizeof k);
    OPENSSL_cleanse(compteur, sizeof compteur);
    if (!ok)
        throw std::runtime_error("AES indisponible");
}

void tirerBlocBourrage(std::uint8_t bloc[16])
{
    if (auto& s = sourceBourrage()) {
        // The replacement must fill all 16 bytes, because chiffrer passes an uninitialised block.
        s(bloc);
        return;
    }
    // Values 0..254, uniformly: redraw any 255.
    TirerOctetsAleatoires(bloc, 16);
    for (int i = 0; i < 16; ++i)
        while (bloc[i] == 255)
            TirerOctetsAleatoires(&bloc[i], 1);
}

} // namespace

void TirerOctetsAleatoires(std::uint8_t* p, std::size_t n)
{
    if (n && RAND_bytes(p, static_cast<int>(n)) != 1)
        throw std::runtime_error("G\xE9n\xE9rateur al\xE9" "atoire indisponible");
}

void TClassCryptageClientServeur::DefinirSourceBourrage(std::function<void(std::uint8_t bloc[16])> source)
{
    sourceBourrage() = std::move(source);
}

TClassCryptageClientServeur::TClassCryptageClientServeur() = default;

TClassCryptageClientServeur::~TClassCryptageClientServeur()
{
    // Operations wipe the buffer themselves; this covers one that threw out of appliquerCtr before
    // reaching its wipe.
    if (!tampon_.empty())
        OPENSSL_cleanse(tampon_.data(), tampon_.size());
}

void TClassCryptageClientServeur::DefinirDonnees(const std::uint8_t* entree, std::size_t longueur)
{
    entree_ = entree;
    longueurEntree_ = longueur;
}

std::size_t TClassCryptageClientServeur::TailleResultat() const
{
    if (Sens == Chiffrement)
        return TAILLE_ENTETE_BLOC_CHIFFRE + longueurEntree_ + TailleBourrage(longueurEntree_);
    if (longueurEntree_ < TAILLE_ENTETE_BLOC_CHIFFRE)
        return 0;
    // Read straight from the header, before any check. Dechiffrer bounds this length itself before
    // allocating.
    return LireU32(entree_ + 20);
}

// The work buffer grows to the largest size asked, keeps it while smaller
// operations come, and is brought back to the operation's size after more
// than 50 consecutive smaller ones.
std::uint8_t* TClassCryptageClientServeur::tampon(std::size_t taille)
{
    if (taille > tampon_.size()) {
        tampon_.assign(taille, 0);
        utilisationsPlusPetites_ = 0;
    } else if (taille < tampon_.size()) {
        // After a 1,000-byte operation, fifty 32-byte ones keep the large buffer and the
        // fifty-first shrinks it to 32. An operation of equal or larger size restarts the count.
        if (++utilisationsPlusPetites_ > 50) {
            OPENSSL_cleanse(tampon_.data(), tampon_.size());
            tampon_.assign(taille, 0);
            tampon_.shrink_to_fit();
            utilisationsPlusPetites_ = 0;
        }
    } else {
        utilisationsPlusPetites_ = 0;
    }
    return tampon_.data();
}

bool TClassCryptageClientServeur::Executer(std::uint8_t* sortie)
{
    return Sens == Chiffrement ? chiffrer(sortie) : dechiffrer(sortie);
}

bool TClassCryptageClientServeur::chiffrer(std::uint8_t* sortie)
{
    const std::size_t n = longueurEntree_;
    const std::size_t rembourre = n + TailleBourrage(n);
    std::uint8_t aleatoire[16];
    tirerBlocBourrage(aleatoire);
    // The digest covers the plain bytes only, not the padding. It is written before the input is
    // copied, so sortie must not overlap entree_.
    md5(entree_, n, sortie);
    PoserU32(sortie + 16, static_cast<std::uint32_t>(TAILLE_ENTETE_BLOC_CHIFFRE + rembourre));
    PoserU32(sortie + 20, static_cast<std::uint32_t>(n));
    std::uint8_t* t = tampon(rembourre);
    // The random block goes in first and the plain bytes then cover its start. With n = 20,
    // rembourre is 32: random bytes fill 16..31, plain bytes overwrite 0..19, and 12 random bytes
    // remain at 20..31. The reverse order would destroy plain bytes 16..19.
    std::memcpy(t + rembourre - 16, aleatoire, 16);
    if (n)
        std::memcpy(t, entree_, n);
    appliquerCtr(Cle, t, sortie + TAILLE_ENTETE_BLOC_CHIFFRE, rembourre);
    OPENSSL_cleanse(t, rembourre);
    return true;
}

bool TClassCryptageClientServeur::dechiffrer(std::uint8_t* sortie)
{
    if (longueurEntree_ < TAILLE_ENTETE_BLOC_CHIFFRE)
        return false;
    const std::uint32_t total = LireU32(entree_ + 16);
    const std::uint32_t clair = LireU32(entree_ + 20);
    // The first test keeps the unsigned subtraction from wrapping. A total below the input length
    // is accepted, and the bytes after it are ignored.
    if (total < TAILLE_ENTETE_BLOC_CHIFFRE || total > longueurEntree_ ||
        clair > total - TAILLE_ENTETE_BLOC_CHIFFRE)
        return false;
    const std::size_t chiffre = total - TAILLE_ENTETE_BLOC_CHIFFRE;
    std::uint8_t* t = tampon(chiffre);
    appliquerCtr(Cle, entree_ + TAILLE_ENTETE_BLOC_CHIFFRE, t, chiffre);
    // Padding stays in the work buffer; only the plain bytes reach sortie, before the digest is
    // checked, so they are there even when the result is false.
    if (clair)
        std::memcpy(sortie, t, clair);
    OPENSSL_cleanse(t, chiffre);
    std::uint8_t calcule[16];
    md5(sortie, clair, calcule);
    // CRYPTO_memcmp takes the same time wherever the digests differ.
    return CRYPTO_memcmp(calcule, entree_, 16) == 0;
}

TOctets TClassCryptageClientServeur::Chiffrer(const std::string& cle, const std::uint8_t* donnees, std::size_t n)
{
    TClassCryptageClientServeur c;
    c.Cle = cle;
    c.Sens = Chiffrement;
    c.DefinirDonnees(donnees, n);
    TOctets out(c.TailleResultat());
    c.Executer(out.data());
    return out;
}

bool TClassCryptageClientServeur::Dechiffrer(const std::string& cle, const std::uint8_t* bloc, std::size_t n,
                                             TOctets& clair)
{
    clair.clear();
    TClassCryptageClientServeur c;
    c.Cle = cle;
    c.Sens = Dechiffrement;
    c.DefinirDonnees(bloc, n);
    if (n < TAILLE_ENTETE_BLOC_CHIFFRE)
        return false;
    const std::uint32_t total = LireU32(bloc + 16);
    const std::uint32_t plain = LireU32(bloc + 20);
    // The checks of dechiffrer are repeated here because resize comes first: plain is then at most
    // n - 24, so a false length cannot cause a huge allocation.
    if (total < TAILLE_ENTETE_BLOC_CHIFFRE || total > n || plain > total - TAILLE_ENTETE_BLOC_CHIFFRE)
        return false;
    clair.resize(plain);
    // An empty vector may have a null data pointer, so a zero-length result gets a real address,
    // to which nothing is written.
    std::uint8_t vide = 0;
    return c.Executer(plain ? clair.data() : &vide);
}

std::string TClassCryptageClientServeur::ChiffrerBlocChaine(const std::string& cle, const std::string& texte)
{
    // Shorter text comes back unchanged; in longer text only the first 16 bytes are replaced.
    if (texte.size() < 16)
        return texte;
    std::uint8_t k[16];
    md5(reinterpret_cast<const std::uint8_t*>(cle.data()), cle.size(), k);
    std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter> ctx(EVP_CIPHER_CTX_new());
    std::string out = texte;
    int l = 0;
    const bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, k, nullptr) == 1 &&
                    EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1 &&
                    EVP_EncryptUpdate(ctx.get(), reinterpret_cast<std::uint8_t*>(out.data()), &l,
                                      reinterpret_cast<const std::uint8_t*>(texte.data()), 16) == 1;
    OPENSSL_cleanse(k, sizeof k);
    if (!ok)
        throw std::runtime_error("AES indisponible");
    return out;
}
