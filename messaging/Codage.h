// Pseudo-random numbers and string scrambling.
//
// The user base keeps logins and passwords as scrambled strings so that they
// do not show in clear in memory dumps and messages. This is obfuscation,
// not protection: decoding needs no key (the derived key travels in clear in
// front of the scrambled body). Never use TNombreAleatoire for anything that
// must be unpredictable (protocol randoms come from TirerOctetsAleatoires).
//
// Layers:
//  - TNombreAleatoire: a 16-bit generator seeded from a text; one state for
//    the whole program (main thread only).
//  - TEncryption / TZoneEncryption: XOR of a byte string with the generator's
//    output under a key; its own inverse.
//  - TCustomCodage, TLogin, TMotDePasse: one scrambled value of fixed length
//    (LongueurMaximale + 4 bytes).
#pragma once

#include "runtime/Serialisation.h"

#include <cstdint>
#include <string>

class TNombreAleatoire {
public:
    // Seeds the shared generator from the bytes of the text.
    static void Initialiser(const std::string& graine);
    static std::uint16_t Suivant();
};

class TEncryption {
public:
    // The first n characters are the key and are kept as they are; the rest
    // is scrambled under that key. The same call unscrambles.
    static std::string Chiffrer(const std::string& texte, std::size_t n);
};

class TZoneEncryption {
public:
    explicit TZoneEncryption(std::string cle) : cle_(std::move(cle)) {}
    // Scrambles the bytes in place under the key.
    void Traiter(std::string& octets) const;
    void Traiter(std::uint8_t* octets, std::size_t n) const;

private:
    std::string cle_;
};

// One scrambled value. Serialised as a formatter string (int32 length, then
// the coded bytes; nothing more when empty).
class TCustomCodage : public ISerializable {
public:
    TCustomCodage() = default;
    virtual ~TCustomCodage() = default;

    virtual std::size_t LongueurMaximale() const { return 12; }
    // Codes plain under key (empty: the class's default key).
    virtual std::string Coder(const std::string& enClair, const std::string& cle) const;
    virtual std::string Decoder(const std::string& code) const;

    void AffecterEnClair(const std::string& enClair) { code_ = Coder(enClair, std::string()); }
    std::string ValeurEnClair() const { return Decoder(code_); }
    const std::string& Code() const { return code_; }
    void DefinirCode(const std::string& code)
    {
        if (code != code_)
            code_ = code;
    }
    // From the fixed character array of an older record: characters 0 to
    // dernier, as a code of LongueurMaximale() + 4 bytes.
    void DefinirCodeDepuisTableau(const char* caracteres, std::size_t dernier);
    static std::string CodeDepuisTableau(const char* caracteres, std::size_t dernier);

    // -1, 0 or 1 comparing the plain values (case counts).
    int Comparer(const TCustomCodage& autre) const;

    void Serialiser(IFormatter& formatter, const TCustomFormatSerialisation* fmt) override;
    void Deserialiser(IFormatter& formatter, const TCustomFormatSerialisation* fmt) override;

protected:
    virtual const std::string& CleParDefaut() const;
    std::string code_;
};

class TMotDePasse : public TCustomCodage {
public:
    TMotDePasse() = default;
    explicit TMotDePasse(const std::string& enClair) { AffecterEnClair(enClair); }
};

class TLogin : public TCustomCodage {
public:
    TLogin() = default;
    explicit TLogin(const std::string& enClair) { AffecterEnClair(enClair); }
    std::size_t LongueurMaximale() const override { return 32; }

protected:
    const std::string& CleParDefaut() const override;
};
