// The one binary encoding of the program: formatters that write and read
// untagged little-endian values, strings, buffers and streams, and frame
// whole objects by their class name (docs/formats/formatter.md).
//
// Writer and reader make the same typed calls in the same order; nothing on
// the stream says what a value is, except the class names of framed objects.
//
// Every operation returns the number of bytes moved (or the sizes described
// below). Outside strict mode a short transfer is reported by that count and
// by GetLectureIncomplete() and raises nothing; in strict mode it raises
// EReadError ("Erreur de lecture du flux", or "Erreur d'écriture dans le
// flux" for a write; texts through the resource-string hook).
//
// Input is never trusted: a string length or a stream size read from the
// stream is checked against the bytes left before anything is allocated.
#pragma once

#include "runtime/FormatSerialisation.h"
#include "runtime/ObjetInterfacable.h"
#include "runtime/Stream.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

class IFormatter;

// Objects that write and read themselves through a formatter. fmt is the
// format class that decides which part of a network order goes on the
// stream (nullptr for a plain write); the object passes it on to the framed
// objects it writes itself.
class ISerializable {
public:
    virtual void Serialiser(IFormatter& formatter, const TCustomFormatSerialisation* fmt) = 0;
    virtual void Deserialiser(IFormatter& formatter, const TCustomFormatSerialisation* fmt) = 0;

protected:
    ~ISerializable() = default;
};

// Objects that write themselves framed (EcrireObjet of themselves).
class IObjetSerializable {
public:
    virtual void EcrireDans(IFormatter& formatter, const TCustomFormatSerialisation* fmt) = 0;

protected:
    ~IObjetSerializable() = default;
};

class IFormatter {
public:
    virtual int64_t GetPosition() = 0;
    virtual void SetPosition(int64_t position) = 0;
    virtual int64_t GetTaille() = 0;
    virtual Stream& GetStream() = 0;
    // Whether the last raw read delivered fewer bytes than asked.
    virtual bool GetLectureIncomplete() = 0;

    // Object framing. An object is written as its class name, then "NIL" and
    // what its ISerializable::Serialiser writes, or the name of the format
    // class fmt and what the format writes; a null object as the string
    // "NIL" alone. An object that does not support ISerializable writes
    // nothing. The class of every object written is registered by name.
    virtual void EcrireObjet(TObject* objet, const TCustomFormatSerialisation* fmt = nullptr) = 0;
    // Reads a framed object: nullptr for "NIL", else a new object owned by
    // the caller, re-created blank from the class registry and read by its
    // Deserialiser (or by the format class named on the stream), then
    // finished by AfterConstruction. A class or format name that is not
    // registered (or not serialisable), a truncated name or objects nested
    // deeper than ProfondeurMaximaleObjets raise EReadError; when the
    // object's reading raises, the object is freed before the exception
    // goes on. fmt is not used: the names on the stream decide.
    virtual TObject* LireObjet(const TCustomFormatSerialisation* fmt = nullptr) = 0;

    // Raw blocks: EcrireBuffer/LireBuffer carry a 4-byte size first in
    // TBinaryFormatterWithSize; EcrireBrut/LireBrut never do.
    virtual int32_t EcrireBuffer(const void* bloc, int32_t n) = 0;
    virtual int32_t LireBuffer(void* bloc, int32_t n) = 0;
    virtual int32_t EcrireBrut(const void* bloc, int32_t n) = 0;
    virtual int32_t LireBrut(void* bloc, int32_t n) = 0;
    // A read stores into the variable only the bytes that arrived.
    virtual int32_t EcrireBooleen(bool v) = 0;
    virtual int32_t LireBooleen(bool& v) = 0;
    virtual int32_t EcrireChar(char v) = 0;
    virtual int32_t LireChar(char& v) = 0;
    virtual int32_t EcrireShortInt(int8_t v) = 0;
    virtual int32_t LireShortInt(int8_t& v) = 0;
    virtual int32_t EcrireSmallInt(int16_t v) = 0;
    virtual int32_t LireSmallInt(int16_t& v) = 0;
    virtual int32_t EcrireInteger(int32_t v) = 0;
    virtual int32_t LireInteger(int32_t& v) = 0;
    virtual int32_t EcrireInt64(int64_t v) = 0;
    virtual int32_t LireInt64(int64_t& v) = 0;
    virtual int32_t EcrireByte(uint8_t v) = 0;
    virtual int32_t LireByte(uint8_t& v) = 0;
    virtual int32_t EcrireWord(uint16_t v) = 0;
    virtual int32_t LireWord(uint16_t& v) = 0;
    virtual int32_t EcrireCardinal(uint32_t v) = 0;
    virtual int32_t LireCardinal(uint32_t& v) = 0;
    virtual int32_t EcrireDouble(double v) = 0;
    virtual int32_t LireDouble(double& v) = 0;
    // 10 bytes on the stream (x87 extended), a double in memory.
    virtual int32_t EcrireExtended(double v) = 0;
    virtual int32_t LireExtended(double& v) = 0;
    // 8-bit string: int32 length in bytes, then the bytes (Windows-1252).
    virtual int32_t EcrireChaine(const std::string& v) = 0;
    virtual int32_t LireChaine(std::string& v) = 0;
    // 16-bit string: int32 count of UTF-16 code units, then UTF-16LE.
    virtual int32_t EcrireChaineWide(const std::u16string& v) = 0;
    virtual int32_t LireChaineWide(std::u16string& v) = 0;
    virtual int32_t EcrireStream(Stream& source) = 0;
    virtual int32_t LireStream(Stream& destination) = 0;
    // Reads a stream as LireStream does, but where this formatter's bytes
    // are held in memory it copies nothing: `vue` then shows the stream's
    // bytes where they lie, valid while the formatter's stream is neither
    // written nor freed. False, with nothing read, when it cannot.
    virtual bool LireStreamEnPlace(std::span<const uint8_t>& vue)
    {
        (void)vue;
        return false;
    }
    virtual int32_t Extension1() = 0;
    virtual int32_t Extension2() = 0;
    virtual int32_t Extension3() = 0;

protected:
    ~IFormatter() = default;
};

// Reads a framed object that must be a T (or nullptr for "NIL"). An object
// of another class is freed and raises EInvalidCast.
template <class T>
std::unique_ptr<T> LireObjetDe(IFormatter& formatter, const TCustomFormatSerialisation* fmt = nullptr);

// Raises EInvalidCast for an object of class nomClasse where another was expected.
[[noreturn]] void ErreurClasseInattendue(const std::string& nomClasse);

// For readers of counts: raises EReadError ("Erreur de lecture du flux")
// unless 0 <= nombre and nombre x tailleMinimale bytes (the least each item
// takes on the stream) are left in the formatter's stream. Call it before
// allocating anything for the items.
void VerifierNombreLu(IFormatter& formatter, int64_t nombre, int64_t tailleMinimale);

// Deepest nesting of framed objects a reader accepts.
constexpr int ProfondeurMaximaleObjets = 1000;

// A formatter over a stream. Freed by its creator; frees its stream when it
// owns it. With a controlling object, interface queries go to it.
class TCustomFormatter : public TObjetInterfacable, public IFormatter {
    QZ_CLASSE(TCustomFormatter)
    // A formatter over flux; with nullptr, over a new empty memory stream
    // that it owns whatever proprietaireDuFlux says.
    explicit TCustomFormatter(Stream* flux = nullptr, bool proprietaireDuFlux = false,
                              TObject* controleur = nullptr);
    // A formatter over a file, created empty first when it does not exist,
    // then opened with mode (fmOpen.. | fmShare..). File errors pass on.
    TCustomFormatter(const std::string& nomFichier, uint16_t mode, TObject* controleur = nullptr);
    ~TCustomFormatter() override;

    virtual int32_t TailleEnTete() const { return 0; }
    virtual int32_t TailleEnQueue() const { return 0; }

    int64_t GetPosition() override;
    void SetPosition(int64_t position) override;
    int64_t GetTaille() override;
    Stream& GetStream() override { return *flux_; }
    bool GetLectureIncomplete() override { return lectureIncomplete_; }
    // The memory block when the stream is a memory stream, else nullptr.
    uint8_t* GetMemoire();

    void EcrireObjet(TObject* objet, const TCustomFormatSerialisation* fmt = nullptr) override;
    TObject* LireObjet(const TCustomFormatSerialisation* fmt = nullptr) override;

    bool ModeStrict = false;

protected:
    int profondeur_ = 0;
    bool proprietaireDuFlux_ = false;
    bool lectureIncomplete_ = false;
    Stream* flux_ = nullptr;
};

// The byte layout of docs/formats/formatter.md, without sizes in front of
// buffers and streams.
class TBinaryFormatter : public TCustomFormatter {
    QZ_CLASSE(TBinaryFormatter)
    using TCustomFormatter::TCustomFormatter;

    int32_t EcrireBuffer(const void* bloc, int32_t n) override;
    int32_t LireBuffer(void* bloc, int32_t n) override;
    int32_t EcrireBrut(const void* bloc, int32_t n) override;
    int32_t LireBrut(void* bloc, int32_t n) override;
    int32_t EcrireBooleen(bool v) override;
    int32_t LireBooleen(bool& v) override;
    int32_t EcrireChar(char v) override;
    int32_t LireChar(char& v) override;
    int32_t EcrireShortInt(int8_t v) override;
    int32_t LireShortInt(int8_t& v) override;
    int32_t EcrireSmallInt(int16_t v) override;
    int32_t LireSmallInt(int16_t& v) override;
    int32_t EcrireInteger(int32_t v) override;
    int32_t LireInteger(int32_t& v) override;
    int32_t EcrireInt64(int64_t v) override;
    int32_t LireInt64(int64_t& v) override;
    int32_t EcrireByte(uint8_t v) override;
    int32_t LireByte(uint8_t& v) override;
    int32_t EcrireWord(uint16_t v) override;
    int32_t LireWord(uint16_t& v) override;
    int32_t EcrireCardinal(uint32_t v) override;
    int32_t LireCardinal(uint32_t& v) override;
    int32_t EcrireDouble(double v) override;
    int32_t LireDouble(double& v) override;
    int32_t EcrireExtended(double v) override;
    int32_t LireExtended(double& v) override;
    int32_t EcrireChaine(const std::string& v) override;
    int32_t LireChaine(std::string& v) override;
    int32_t EcrireChaineWide(const std::u16string& v) override;
    int32_t LireChaineWide(std::u16string& v) override;
    // The whole source (from its start), no size; returns the source size.
    int32_t EcrireStream(Stream& source) override;
    // Copies this formatter's whole stream, from its first byte, into
    // destination; returns this stream's size.
    int32_t LireStream(Stream& destination) override;
    int32_t Extension1() override { return 0; }
    int32_t Extension2() override { return 0; }
    int32_t Extension3() override { return 0; }

    // The raw transfer under every scalar, string and buffer operation.
    virtual int32_t EcrireDonnees(const void* bloc, int32_t n);
    virtual int32_t LireDonnees(void* bloc, int32_t n);

protected:
    // Reads a scalar of n bytes into its little-endian image.
    int32_t lireScalaire(uint8_t* image, int32_t n);
    // The characters of an 8-bit string whose length (> 0) was just read.
    int32_t lireCaracteres(std::string& v, int32_t longueur);
    [[noreturn]] void erreurLecture();
    [[noreturn]] void erreurEcriture();
};

// As TBinaryFormatter, with a 4-byte size in front of buffers and streams.
// A buffer read takes the stored size: over a stored size S and an asked n,
// min(S, n) bytes are read, the surplus skipped, and the result is S (a
// mismatch raises after the read in strict mode).
class TBinaryFormatterWithSize : public TBinaryFormatter {
    QZ_CLASSE(TBinaryFormatterWithSize)
    using TBinaryFormatter::TBinaryFormatter;

    int32_t TailleEnTete() const override { return 4; }
    int32_t EcrireBuffer(const void* bloc, int32_t n) override;
    int32_t LireBuffer(void* bloc, int32_t n) override;
    int32_t EcrireChaine(const std::string& v) override;
    int32_t LireChaine(std::string& v) override;
    int32_t EcrireStream(Stream& source) override;
    // Reads the size S, then exactly S bytes; a negative S or one beyond the
    // bytes left raises EReadError in every mode.
    int32_t LireStream(Stream& destination) override;
    // Over a stream that holds its bytes in memory (Stream::
    // OctetsEnMemoire): the size, then a view of the S bytes that follow
    // (the same checks as LireStream).
    bool LireStreamEnPlace(std::span<const uint8_t>& vue) override;
};

// The minimal serialisable object: empty Serialiser and Deserialiser, and it
// writes itself framed (IObjetSerializable). Derived classes override the
// two operations (calling the inherited ones first) and declare a blank
// constructor taking TVierge: an object read back runs no other
// constructor, so Deserialiser must set every field that matters.
class TCustomSerializable : public TObjetInterfacable, public ISerializable, public IObjetSerializable {
    QZ_CLASSE(TCustomSerializable)
    explicit TCustomSerializable(TObject* controleur = nullptr) : TObjetInterfacable(controleur) {}
    explicit TCustomSerializable(TVierge v) : TObjetInterfacable(v) {}

    void Serialiser(IFormatter& formatter, const TCustomFormatSerialisation* fmt) override;
    void Deserialiser(IFormatter& formatter, const TCustomFormatSerialisation* fmt) override;
    void EcrireDans(IFormatter& formatter, const TCustomFormatSerialisation* fmt) override;
};

// Registers a serialisable class by name, from a module initialisation.
void EnregistrerClasseSerializable(const TClasse* classe);

// Module initialisation of this unit: registers TCustomSerializable.
void InitialiserSerialisation();

template <class T>
std::unique_ptr<T> LireObjetDe(IFormatter& formatter, const TCustomFormatSerialisation* fmt)
{
    std::unique_ptr<TObject> objet(formatter.LireObjet(fmt));
    if (!objet)
        return nullptr;
    T* t = dynamic_cast<T*>(objet.get());
    if (!t)
        ErreurClasseInattendue(objet->ClassName());
    objet.release();
    return std::unique_ptr<T>(t);
}
