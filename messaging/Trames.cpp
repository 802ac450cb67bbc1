/*
 * Builds and reads the nested binary blocks exchanged over a socket. Going out, a message gets its
 * header, is compressed into a frame and, in mode 2, that whole frame is ciphered inside another
 * one. Coming in, bytes gather in a queue of blocks, from which LireTrame takes one frame at a
 * time and undoes the layers in reverse order. The queue's mark lets a reader try for a frame and
 * step back when bytes are still missing. Compression and decompression reuse states held per
 * thread, and failures while decoding travel as exceptions that LireTrame turns into a result.
 */
#include "messaging/Trames.h"

#include "platform/TcpSocket.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <stdexcept>

namespace {

std::size_t gTailleMaxMessage = 64u * 1024u * 1024u;

// Raised by the decoding helpers and caught in LireTrame, where its text becomes the message's
// Erreur.
struct TrameMauvaise : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The zlib states of this thread, kept from one frame to the next: a state
// set up for each frame (a level-9 compression state holds some 270 kB of
// window, hash chains and buffers, cleared at each start) cost more than
// the small messages themselves. Every frame is still a zlib stream of its
// own: a reset state starts exactly as a new one, so that the bytes are
// those of a one-shot compression of the message.
class EtatsZlib {
public:
    EtatsZlib() = default;
    // A copy would share zlib's internal memory, and both destructors would then free it.
    EtatsZlib(const EtatsZlib&) = delete;
    EtatsZlib& operator=(const EtatsZlib&) = delete;
    ~EtatsZlib()
    {
        if (compression_)
            deflateEnd(&deflate_);
        if (decompression_)
            inflateEnd(&inflate_);
    }

    // A compression state at level 9, ready for a new stream; nullptr when
    // zlib cannot give one.
    z_stream* Compression()
    {
        // The reset also clears what a stream abandoned midway left behind. If it fails, the state
        // is freed and the block below sets up a new one.
        if (compression_ && deflateReset(&deflate_) != Z_OK) {
            deflateEnd(&deflate_);
            compression_ = false;
        }
        if (!compression_) {
            // The zeroed structure makes zlib use its default allocators.
            deflate_ = z_stream{};
            compression_ = deflateInit(&deflate_, Z_BEST_COMPRESSION) == Z_OK;
        }
        return compression_ ? &deflate_ : nullptr;
    }

    // A decompression state ready for a new stream; nullptr when zlib
    // cannot give one.
    z_stream* Decompression()
    {
        // Matters after a bad frame: decompresser can throw in the middle of a stream, and the
        // next frame must not continue it.
        if (decompression_ && inflateReset(&inflate_) != Z_OK) {
            inflateEnd(&inflate_);
            decompression_ = false;
        }
        if (!decompression_) {
            inflate_ = z_stream{};
            decompression_ = inflateInit(&inflate_) == Z_OK;
        }
        return decompression_ ? &inflate_ : nullptr;
    }

private:
    z_stream deflate_{};
    z_stream inflate_{};
    bool compression_ = false;
    bool decompression_ = false;
};

EtatsZlib& Etats()
{
    // One pair of states per thread, so no lock is needed. A pointer obtained from it serves one
    // stream at a time, since the next request for the same state resets it.
    thread_local EtatsZlib etats;
    return etats;
}

// Inflates a whole zlib stream; any error, trailing garbage being allowed as
// the original ignores it, or a result above the cap makes the frame bad.
void decompresser(const std::uint8_t* corps, std::size_t n, TOctets& sortie)
{
    z_stream* etat = Etats().Decompression();
    if (!etat)
        throw TrameMauvaise("zlib");
    z_stream& z = *etat;
    z.next_in = const_cast<Bytef*>(corps);
    // Fits, as both callers in LireTrame pass lengths that come from 32-bit fields.
    z.avail_in = static_cast<uInt>(n);
    const std::size_t plafond = TailleMaxMessage();
    // First guess of four times the input, at least 256 and at most the cap: 50 bytes give 256,
    // 1,000 bytes give 4,000. The loop doubles it when full.
    sortie.assign(std::min<std::size_t>(std::max<std::size_t>(n * 4, 256), plafond), 0);
    std::size_t produit = 0;
    int r = Z_OK;
    for (;;) {
        // A full buffer at the cap with the stream still open is refused, which bounds the memory
        // that a small, highly compressed frame can claim.
        if (produit == sortie.size()) {
            if (sortie.size() >= plafond)
                throw TrameMauvaise("Message trop grand");
            sortie.resize(std::min(sortie.size() * 2, plafond));
        }
        z.next_out = sortie.data() + produit;
        // zlib counts output room in 32 bits, so one pass offers at most 1 GiB; a larger buffer is
        // filled over several passes.
        z.avail_out = static_cast<uInt>(std::min<std::size_t>(sortie.size() - produit, 1u << 30));
        const uInt avant = z.avail_out;
        r = inflate(&z, Z_NO_FLUSH);
        produit += avant - z.avail_out;
        if (r == Z_STREAM_END)
            break;
        // Z_BUF_ERROR with no output room left only asks for a larger buffer. Other codes, a
        // request for a preset dictionary included, make the frame bad.
        if (r != Z_OK && !(r == Z_BUF_ERROR && z.avail_out == 0))
            throw TrameMauvaise("zlib");
        if (z.avail_in == 0 && z.avail_out != 0)
            throw TrameMauvaise("zlib"); // input exhausted before the end of the stream
    }
    sortie.resize(produit);
}

// Code, addressee and payload of a decompressed message.
void extraireMessage(const TOctets& m, TypeMessageRecu& message)
{
    // Must come before the length test, whose unsigned subtraction would wrap on a shorter block.
    if (m.size() < TAILLE_ENTETE_MESSAGE)
        throw TrameMauvaise("Message tronqu\xE9");
    const std::uint32_t longueur = LireU32(m.data() + 11);
    // A shorter length is accepted and the bytes beyond it are ignored: with 10 bytes after the
    // header and a length of 8, the payload is the first 8.
    if (longueur > m.size() - TAILLE_ENTETE_MESSAGE)
        throw TrameMauvaise("Longueur de message erron\xE9" "e");
    message.Code = LireU32(m.data() + 2);
    message.Destinataire = LireInfosEchange(m.data() + 6);
    message.Donnees.assign(m.begin() + TAILLE_ENTETE_MESSAGE, m.begin() + TAILLE_ENTETE_MESSAGE + longueur);
}

} // namespace

std::size_t TailleMaxMessage() { return gTailleMaxMessage; }
// The floor of 256 keeps decompresser's first buffer from being empty, even when 0 is asked for.
void DefinirTailleMaxMessage(std::size_t taille) { gTailleMaxMessage = std::max<std::size_t>(taille, 256); }

// Takes five bytes, four for the identifier and one for Genre, which is why a field placed at 6 is
// followed by one at 11.
void PoserInfosEchange(std::uint8_t* p, const TypeInfosEchange& i)
{
    PoserU32(p, static_cast<std::uint32_t>(i.IdConnexion));
    p[4] = i.Genre;
}

TypeInfosEchange LireInfosEchange(const std::uint8_t* p)
{
    return TypeInfosEchange{LireI32(p), p[4]};
}

// Follows the IPv4 sockaddr_in layout: family, port, address, then eight zero bytes. Port and
// address go highest byte first, so port 8080 (0x1F90) gives 0x1F then 0x90.
TOctets TypeAdresseSocket::Octets16() const
{
    TOctets b(16, 0);
    PoserU16(b.data(), 2);
    b[2] = static_cast<std::uint8_t>(Port >> 8);
    b[3] = static_cast<std::uint8_t>(Port);
    b[4] = static_cast<std::uint8_t>(Adresse >> 24);
    b[5] = static_cast<std::uint8_t>(Adresse >> 16);
    b[6] = static_cast<std::uint8_t>(Adresse >> 8);
    b[7] = static_cast<std::uint8_t>(Adresse);
    return b;
}

// The offsets 2, 6 and 11 are those extraireMessage reads back, so both must change together. The
// length field has 32 bits, which the payload size must fit.
TOctets ConstruireMessage(std::uint32_t code, const TypeInfosEchange& destination, const std::uint8_t* donnees,
                          std::size_t longueur)
{
    TOctets m(TAILLE_ENTETE_MESSAGE + longueur);
    m[0] = MARQUEUR_PROTOCOLE;
    m[1] = 0;
    PoserU32(m.data() + 2, code);
    PoserInfosEchange(m.data() + 6, destination);
    PoserU32(m.data() + 11, static_cast<std::uint32_t>(longueur));
    // An empty payload may come with a null pointer, which memcpy does not accept even for zero
    // bytes.
    if (longueur)
        std::memcpy(m.data() + TAILLE_ENTETE_MESSAGE, donnees, longueur);
    return m;
}

TOctets ConstruireRequete(std::uint32_t codeRequete, const TypeInfosEchange& destination, std::uint32_t valeur,
                          const std::uint8_t* donnees, std::size_t longueur)
{
    // The zero fill matters: the first two bytes are not set afterwards.
    TOctets p(TAILLE_ENTETE_REQUETE + longueur, 0);
    PoserU32(p.data() + 2, codeRequete);
    PoserInfosEchange(p.data() + 6, destination);
    PoserU32(p.data() + 11, valeur);
    PoserU32(p.data() + 15, static_cast<std::uint32_t>(longueur));
    if (longueur)
        std::memcpy(p.data() + TAILLE_ENTETE_REQUETE, donnees, longueur);
    return p;
}

TOctets ConstruireOrdreReseau(const TypeInfosEchange& destination, const std::string& nomClasse,
                              const std::uint8_t* donnees, std::size_t longueur)
{
    // The name field runs from 7 to 135, which puts the length at 136. The zero fill covers the
    // first two bytes and whatever a short name leaves unused.
    TOctets p(TAILLE_ENTETE_ORDRE + longueur, 0);
    PoserInfosEchange(p.data() + 2, destination);
    PoserChaineCourte(p.data() + 7, nomClasse, LONGUEUR_MAX_NOM_ORDRE);
    PoserU32(p.data() + 136, static_cast<std::uint32_t>(longueur));
    if (longueur)
        std::memcpy(p.data() + TAILLE_ENTETE_ORDRE, donnees, longueur);
    return p;
}

TOctets ConstruireReponseOrdreReseau(const std::string& nomClasse, const std::uint8_t* donnees, std::size_t longueur)
{
    // Same 129-byte name field as in the order, but with no addressee before it, so the length
    // sits at 129.
    TOctets p(TAILLE_ENTETE_REPONSE_ORDRE + longueur, 0);
    PoserChaineCourte(p.data(), nomClasse, LONGUEUR_MAX_NOM_ORDRE);
    PoserU32(p.data() + 129, static_cast<std::uint32_t>(longueur));
    if (longueur)
        std::memcpy(p.data() + TAILLE_ENTETE_REPONSE_ORDRE, donnees, longueur);
    return p;
}

bool ConstruireTrame(const std::uint8_t* message, std::size_t longueur, TOctets& trame)
{
    // Cleared first, so a false result leaves it empty; message must therefore not point into
    // trame.
    trame.clear();
    // One call that finishes the stream, as a one-shot compression makes it.
    z_stream* z = Etats().Compression();
    if (!z || longueur > UINT_MAX)
        return false;
    // With this much room a single deflate call can finish the stream, so anything but
    // Z_STREAM_END below is a failure. Sizes are checked against UINT_MAX because zlib's counters
    // are of type uInt.
    const uLong borne = compressBound(static_cast<uLong>(longueur));
    if (borne > UINT_MAX)
        return false;
    TOctets t(TAILLE_ENTETE_TRAME + borne);
    static const std::uint8_t vide = 0;
    // An empty message still gives a complete zlib stream; vide supplies a valid input address for
    // it.
    z->next_in = const_cast<Bytef*>(longueur ? message : &vide);
    z->avail_in = static_cast<uInt>(longueur);
    z->next_out = t.data() + TAILLE_ENTETE_TRAME;
    z->avail_out = static_cast<uInt>(borne);
    if (deflate(z, Z_FINISH) != Z_STREAM_END)
        return false;
    const uLong taille = z->total_out;
    t.resize(TAILLE_ENTETE_TRAME + taille);
    t[0] = MARQUEUR_PROTOCOLE;
    t[1] = 1;
    // The length counts only the bytes after the frame header, which is how LireTrame knows how
    // much more to wait for.
    PoserU32(t.data() + 2, static_cast<std::uint32_t>(taille));
    trame = std::move(t);
    return true;
}

TOctets AppliquerModeEnvoi(const TOctets& trame, const TypeModeEchange& mode)
{
    // Any other mode sends the frame unchanged, as a copy.
    if (mode.Mode != 2)
        return trame;
    TClassCryptageClientServeur c;
    c.Cle = mode.Cle;
    c.Sens = TClassCryptageClientServeur::Chiffrement;
    // The whole frame is ciphered, header included. Its inner length lets LireTrame ignore
    // whatever the cipher adds behind it.
    c.DefinirDonnees(trame.data(), trame.size());
    TOctets t(TAILLE_ENTETE_TRAME + c.TailleResultat());
    c.Executer(t.data() + TAILLE_ENTETE_TRAME);
    t[0] = MARQUEUR_PROTOCOLE;
    t[1] = 2;
    PoserU32(t.data() + 2, static_cast<std::uint32_t>(t.size() - TAILLE_ENTETE_TRAME));
    return t;
}

// ---- TBufferDynamique -------------------------------------------------------

void TBufferDynamique::Ajouter(const void* donnees, std::size_t n)
{
    if (n == 0)
        return;
    const auto* p = static_cast<const std::uint8_t*>(donnees);
    AjouterBloc(TOctets(p, p + n));
}

void TBufferDynamique::AjouterBloc(TOctets&& bloc)
{
    // Keeps empty blocks out of the queue, such as the one RecevoirDeSocket makes when zero bytes
    // were received.
    if (bloc.empty())
        return;
    // The size is taken before the move, which leaves bloc without its content.
    disponible_ += bloc.size();
    blocs_.push_back(std::move(bloc));
}

bool TBufferDynamique::Lire(void* destination, std::size_t n)
{
    // All or nothing: a request for more than is queued moves no position and copies no byte.
    if (n > disponible_)
        return false;
    auto* d = static_cast<std::uint8_t*>(destination);
    while (n) {
        const TOctets& b = blocs_[courant_];
        const std::size_t k = std::min(n, b.size() - decalage_);
        // A null destination skips bytes without copying them, as EnvoyerVersSocket needs after a
        // partial send.
        if (d) {
            std::memcpy(d, b.data() + decalage_, k);
            d += k;
        }
        decalage_ += k;
        n -= k;
        disponible_ -= k;
        // With blocks of 3 and 5 bytes, reading 4 finishes the first and stops at offset 1 of the
        // second. The finished block stays in memory until Valider, so that Annuler can return to
        // it.
        if (decalage_ == b.size()) {
            ++courant_;
            decalage_ = 0;
        }
    }
    return true;
}

// There is a single mark; a second call replaces the first.
void TBufferDynamique::Marquer()
{
    marque_ = true;
    courantMarque_ = courant_;
    decalageMarque_ = decalage_;
    disponibleMarque_ = disponible_;
}

void TBufferDynamique::Annuler()
{
    if (marque_) {
        courant_ = courantMarque_;
        decalage_ = decalageMarque_;
        // Restores the count as it was at the mark, so no block may be added between Marquer and
        // Annuler: its bytes would be missing from the total.
        disponible_ = disponibleMarque_;
    }
    marque_ = false;
}

void TBufferDynamique::Valider()
{
    // Free every wholly read block before the current one.
    const std::size_t n = std::min(courant_, blocs_.size());
    blocs_.erase(blocs_.begin(), blocs_.begin() + static_cast<std::ptrdiff_t>(n));
    // Positions shift with the erased blocks: at block 2 of 3, two are freed and the current one
    // becomes block 0, its offset unchanged. The mark is dropped because its index no longer fits.
    courant_ -= n;
    marque_ = false;
}

void TBufferDynamique::Vider()
{
    blocs_.clear();
    courant_ = decalage_ = disponible_ = 0;
    marque_ = false;
}

bool TBufferDynamique::RecevoirDeSocket(platform::TcpSocket& socket)
{
    const std::size_t attente = socket.bytesAvailable();
    if (attente == 0)
        return false;
    TOctets bloc(attente);
    const long long recu = socket.receive(bloc.data(), bloc.size());
    // The result tells that the socket had bytes waiting, not that any were queued, so a failed
    // receive also returns true.
    if (recu < 0)
        return true;
    bloc.resize(static_cast<std::size_t>(recu));
    AjouterBloc(std::move(bloc));
    return true;
}

void TBufferDynamique::EnvoyerVersSocket(platform::TcpSocket& socket)
{
    std::uint8_t tampon[TAILLE_PAQUET_SOCKET];
    for (;;) {
        const std::size_t n = std::min(disponible_, TAILLE_PAQUET_SOCKET);
        if (n == 0)
            return;
        Marquer();
        Lire(tampon, n);
        const std::size_t pris = socket.send(tampon, n);
        if (pris < n) {
            // The socket took only part of the packet: rewind, then skip what it accepted. If 300
            // of 1,000 bytes went out, the other 700 stay at the head of the queue.
            Annuler();
            if (pris > 0) {
                Marquer();
                Lire(nullptr, pris);
            }
        }
        Valider();
        // The socket takes no more for now; the rest waits for another call.
        if (pris < n)
            return;
    }
}

// ---- reading frames ---------------------------------------------------------

TypeLectureTrame LireTrame(TBufferDynamique& file, const TypeModeEchange& reception, TypeMessageRecu& message)
{
    message = TypeMessageRecu{};
    bool consomme = false;
    // Each Incomplet return rewinds to this mark, so the next call, with more bytes queued, starts
    // again at the frame's first byte.
    file.Marquer();
    try {
        std::uint8_t tete[TAILLE_ENTETE_TRAME];
        if (!file.Lire(tete, 1)) {
            file.Annuler();
            return TypeLectureTrame::Incomplet;
        }
        // Tested as soon as one byte is there, so a foreign stream is refused without waiting for
        // a full header.
        if (tete[0] != MARQUEUR_PROTOCOLE)
            throw TrameMauvaise("Marqueur erron\xE9");
        if (!file.Lire(tete + 1, 1)) {
            file.Annuler();
            return TypeLectureTrame::Incomplet;
        }
        const std::uint8_t mode = tete[1];
        if (mode > 2)
            throw TrameMauvaise("Mode erron\xE9");
        if (!file.Lire(tete + 2, 4)) {
            file.Annuler();
            return TypeLectureTrame::Incomplet;
        }
        const std::int32_t longueur = LireI32(tete + 2);
        // Checked before waiting or allocating: a negative or excessive length would otherwise
        // hold the queue for bytes that may never come.
        if (longueur < 0 || static_cast<std::uint32_t>(longueur) > TAILLE_MAX_TRAME)
            throw TrameMauvaise("Taille erron\xE9" "e !");
        if (file.TailleDisponible() < static_cast<std::size_t>(longueur)) {
            file.Annuler();
            return TypeLectureTrame::Incomplet;
        }
        TOctets corps(static_cast<std::size_t>(longueur));
        file.Lire(corps.data(), corps.size());
        // From here the frame has left the queue. Whatever its content turns out to be, a return
        // without an exception leaves the queue at the next frame.
        consomme = true;
        file.Valider();

        TOctets m;
        if (mode != 2) {
            decompresser(corps.data(), corps.size(), m);
            extraireMessage(m, message);
            return TypeLectureTrame::Message;
        }
        // Ciphered: dropped unless this direction expects ciphered frames and
        // the block passes its digest.
        if (reception.Mode != 2)
            return TypeLectureTrame::Message;
        TOctets interne;
        const bool ok = TClassCryptageClientServeur::Dechiffrer(reception.Cle, corps.data(), corps.size(), interne);
        // A dropped frame still returns Message, with message left at its default values. The size
        // test also keeps the subtraction below from wrapping.
        if (!ok || interne.size() < TAILLE_ENTETE_TRAME)
            return TypeLectureTrame::Message;
        const std::uint32_t li = LireU32(interne.data() + 2);
        if (li > interne.size() - TAILLE_ENTETE_TRAME)
            return TypeLectureTrame::Message;
        decompresser(interne.data() + TAILLE_ENTETE_TRAME, li, m);
        extraireMessage(m, message);
        return TypeLectureTrame::Message;
    } catch (const std::exception& e) {
        // A bad frame (or a failure while reading it) empties the whole queue:
        // there is no resynchronisation inside a byte stream.
        if (!consomme)
            file.Annuler();
        file.Vider();
        // Clears whatever was filled in before the failure, so that only Erreur is set.
        message = TypeMessageRecu{};
        message.Erreur = e.what();
        return TypeLectureTrame::Erreur;
    }
}
