// Frames of the client/server protocol and the byte queue they are read from.
//
// Frame: marker 1, mode (0/1 plain, 2 ciphered), uint32 body length (at most
// 0xA00000), body. A plain body is a zlib stream of the message; a ciphered
// body is a cipher block (Cryptageclientserveur.h) holding a whole plain
// frame. Message: format byte 1, reserved 0, uint32 code, 5-byte addressee,
// uint32 payload length, payload. All integers little-endian. Byte layouts:
// docs/formats/frames.md.
//
// Everything here runs on the thread that owns the queue; nothing is shared.
#pragma once

#include "messaging/Cryptageclientserveur.h"
#include "messaging/Octets.h"

#include <cstdint>
#include <deque>
#include <string>

namespace platform {
class TcpSocket;
}

inline constexpr std::uint8_t MARQUEUR_PROTOCOLE = 1;
inline constexpr std::uint32_t TAILLE_MAX_TRAME = 0xA00000;       // body of one frame
inline constexpr std::size_t TAILLE_ENTETE_TRAME = 6;
inline constexpr std::size_t TAILLE_ENTETE_MESSAGE = 15;
inline constexpr std::size_t TAILLE_PAQUET_SOCKET = 1024;        // bytes offered per socket write

// Upper bound of a decompressed message. The frame limit bounds the body, not
// what it inflates to; anything larger is a bad frame. Adjustable (tests,
// settings); default 64 MiB.
std::size_t TailleMaxMessage();
void DefinirTailleMaxMessage(std::size_t taille);

// Kind of process at either end of a connection (wire values).
enum TypeGenreProcess : std::uint8_t {
    GP_Inconnu = 0,
    GP_Controleur = 1,
    GP_Serveur = 2,
    GP_Client = 3,
    GP_ServeurHttp = 4,
    GP_Relais = 5,
    GP_ServiceWeb = 6,
};

// The 5-byte addressee of every message: connection identifier, process kind.
struct TypeInfosEchange {
    std::int32_t IdConnexion = 0;
    std::uint8_t Genre = GP_Inconnu;
    bool operator==(const TypeInfosEchange&) const = default;
};
inline constexpr std::size_t TAILLE_INFOS_ECHANGE = 5;
void PoserInfosEchange(std::uint8_t* p, const TypeInfosEchange& i);
TypeInfosEchange LireInfosEchange(const std::uint8_t* p);

// IPv4 socket address of a peer (host byte order: 127.0.0.1 is 0x7F000001).
struct TypeAdresseSocket {
    std::uint32_t Adresse = 0;
    std::uint16_t Port = 0;
    bool operator==(const TypeAdresseSocket&) const = default;
    // The 16-byte form: family 2 (uint16 LE), port and address in network
    // order, 8 zero bytes.
    TOctets Octets16() const;
};

// Message codes shared by every component.
inline constexpr std::uint32_t CM_KEEP_ALIVE = 0;
inline constexpr std::uint32_t CM_DEMANDER_PRESENCE = 1;
inline constexpr std::uint32_t CM_SIGNALER_PRESENCE = 2;
inline constexpr std::uint32_t CM_DEMANDER_HOST = 3;
inline constexpr std::uint32_t CM_ENVOYER_HOST = 6;
inline constexpr std::uint32_t CM_ENVOYER_REQUETE = 0x70001;
inline constexpr std::uint32_t CM_REPONDRE_REQUETE = 0x70002;
inline constexpr std::uint32_t CM_ENVOYER_OrdreReseau = 0x70003;
inline constexpr std::uint32_t CM_REPONDRE_OrdreReseau = 0x70004;
inline constexpr std::uint32_t CM_DECONNEXION = 0xA0001;

// Heads of the request and order payloads.
inline constexpr std::size_t TAILLE_ENTETE_REQUETE = 19;
inline constexpr std::size_t TAILLE_ENTETE_ORDRE = 140;
inline constexpr std::size_t TAILLE_ENTETE_REPONSE_ORDRE = 133;
inline constexpr std::size_t LONGUEUR_MAX_NOM_ORDRE = 128;        // TypeNomOrdreReseau

// Message bytes (format 1, reserved 0, code, addressee, length, payload).
TOctets ConstruireMessage(std::uint32_t code, const TypeInfosEchange& destination, const std::uint8_t* donnees,
                          std::size_t longueur);
// Payloads of the four request and order messages.
TOctets ConstruireRequete(std::uint32_t codeRequete, const TypeInfosEchange& destination, std::uint32_t valeur,
                          const std::uint8_t* donnees, std::size_t longueur);
TOctets ConstruireOrdreReseau(const TypeInfosEchange& destination, const std::string& nomClasse,
                              const std::uint8_t* donnees, std::size_t longueur);
TOctets ConstruireReponseOrdreReseau(const std::string& nomClasse, const std::uint8_t* donnees, std::size_t longueur);

// Plain frame (mode 1) of a message, compressed at level 9. False (trame
// left empty) when compression fails.
bool ConstruireTrame(const std::uint8_t* message, std::size_t longueur, TOctets& trame);
// The frame as the connection's send mode wants it: unchanged in mode 1; in
// mode 2 marker 1, mode 2, the cipher block's length and the cipher block of
// the whole plain frame under mode.Cle.
TOctets AppliquerModeEnvoi(const TOctets& trame, const TypeModeEchange& mode);

// First-in first-out byte queue kept as a chain of blocks. A reader marks the
// queue, reads, then either validates (frees consumed blocks) or cancels
// (returns to the mark). Blocks are never resized once queued.
class TBufferDynamique {
public:
    TBufferDynamique() = default;
    TBufferDynamique(const TBufferDynamique&) = delete;
    TBufferDynamique& operator=(const TBufferDynamique&) = delete;

    void Ajouter(const void* donnees, std::size_t n);   // n = 0 appends nothing
    void AjouterBloc(TOctets&& bloc);                     // takes the block as is
    // Copies n bytes from the read position and advances; false without moving
    // when fewer than n are available.
    bool Lire(void* destination, std::size_t n);
    std::size_t TailleDisponible() const { return disponible_; }
    bool EstVide() const { return courant_ >= blocs_.size(); }
    void Marquer();
    void Annuler();
    void Valider();
    void Vider();
    std::size_t NombreBlocs() const { return blocs_.size(); }

    // Appends what the socket holds as one block. False when nothing waits.
    bool RecevoirDeSocket(platform::TcpSocket& socket);
    // Offers the queued bytes to the socket in pieces of at most 1024 bytes
    // while it takes each piece whole; what it does not take stays queued.
    void EnvoyerVersSocket(platform::TcpSocket& socket);

private:
    std::deque<TOctets> blocs_;
    std::size_t courant_ = 0;       // index of the current read block
    std::size_t decalage_ = 0;      // read offset inside it
    std::size_t disponible_ = 0;
    bool marque_ = false;
    std::size_t courantMarque_ = 0, decalageMarque_ = 0, disponibleMarque_ = 0;
};

// Outcome of LireTrame.
enum class TypeLectureTrame {
    Message,     // a message was taken (Code 0 for a dropped ciphered frame)
    Incomplet,   // not enough bytes yet; the queue is back at the frame's start
    Erreur,      // bad frame: the whole queue was emptied
};

struct TypeMessageRecu {
    std::uint32_t Code = 0;
    TypeInfosEchange Destinataire;
    TOctets Donnees;
    std::string Erreur;   // why the frame was bad, for traces ("Taille erronée !")
};

// Takes at most one frame from the head of the queue. Plain frames are always
// accepted; a ciphered frame is deciphered with reception.Cle when
// reception.Mode is 2, and dropped (Message with code 0) otherwise or when its
// digest fails.
TypeLectureTrame LireTrame(TBufferDynamique& file, const TypeModeEchange& reception, TypeMessageRecu& message);
