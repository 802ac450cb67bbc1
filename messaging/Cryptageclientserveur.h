// Ciphering of client/server frames and login blocks.
//
// A cipher block is self-checking: the MD5 digest of the plain bytes in
// clear, the block's total length, the plain length, then AES-128 in counter
// mode over the plain bytes followed by 1..16 random padding bytes. The AES
// key is the MD5 of the key string; the counter starts, for every single
// operation, at the AES encryption of 16 zero bytes (so no state carries over
// between messages). The layout is in docs/formats/cipher-block.md.
//
// One object serves one operation at a time, on one thread.
#pragma once

#include "messaging/Octets.h"

#include <cstdint>
#include <functional>
#include <string>

// Mode of one direction of a connection: 1 plain frames, 2 ciphered frames,
// with the key string of that direction (at most 60 bytes; after login the
// 16 raw bytes of the session key).
struct TypeModeEchange {
    std::uint8_t Mode = 1;
    std::string Cle;
};

inline constexpr std::size_t TAILLE_ENTETE_BLOC_CHIFFRE = 24;

class TClassCryptageClientServeur {
public:
    enum TypeSens : std::uint8_t { Chiffrement = 0, Dechiffrement = 1 };

    TClassCryptageClientServeur();
    ~TClassCryptageClientServeur();
    TClassCryptageClientServeur(const TClassCryptageClientServeur&) = delete;
    TClassCryptageClientServeur& operator=(const TClassCryptageClientServeur&) = delete;

    // Key string and direction of the next operation; set before
    // DefinirDonnees.
    std::string Cle;
    TypeSens Sens = Chiffrement;

    // The bytes to process; they must stay alive until Executer returns.
    void DefinirDonnees(const std::uint8_t* entree, std::size_t longueur);
    // Encrypting: 24 + padded length of the input. Decrypting: the plain
    // length read from bytes 20..23 of the block (0 when the input is shorter
    // than 24 bytes). The caller sizes the output with it.
    std::size_t TailleResultat() const;
    // Encrypts or decrypts into sortie (TailleResultat() bytes). Encrypting
    // always succeeds. Decrypting returns the digest check; a block whose
    // total is below 24 or above the bytes given, or whose plain length
    // exceeds total - 24, is rejected (false) without deciphering anything.
    bool Executer(std::uint8_t* sortie);

    // One-call forms of the above.
    static TOctets Chiffrer(const std::string& cle, const std::uint8_t* donnees, std::size_t n);
    // False when the block is rejected or fails its digest; plain then holds
    // whatever was deciphered (empty when rejected).
    static bool Dechiffrer(const std::string& cle, const std::uint8_t* bloc, std::size_t n, TOctets& clair);

    // Padding of an encryption of n plain bytes: 16 - (n mod 16), 1..16.
    static std::size_t TailleBourrage(std::size_t n) { return 16 - (n % 16); }

    // AES-128 of one 16-byte block in the electronic-codebook way under the
    // key MD5(cle); texte must hold 16 bytes; returns 16 bytes.
    static std::string ChiffrerBlocChaine(const std::string& cle, const std::string& texte);

    // Test hook: replaces the source of the 16-byte padding block (values
    // 0..254) of every following encryption in the process; an empty
    // function restores the operating system's secure generator.
    static void DefinirSourceBourrage(std::function<void(std::uint8_t bloc[16])> source);

private:
    bool chiffrer(std::uint8_t* sortie);
    bool dechiffrer(std::uint8_t* sortie);
    std::uint8_t* tampon(std::size_t taille);

    const std::uint8_t* entree_ = nullptr;
    std::size_t longueurEntree_ = 0;
    TOctets tampon_;            // work buffer, reused between operations
    int utilisationsPlusPetites_ = 0;
};

// Fills n bytes from the operating system's secure generator.
void TirerOctetsAleatoires(std::uint8_t* p, std::size_t n);
