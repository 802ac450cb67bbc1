/*
 * Turns typed values, strings, blocks and whole objects into bytes on a Stream and back. Objects
 * go through EcrireObjet and LireObjet, which put class names on the stream, look them up in
 * TGestionnaireNomsDeClasse and run the object's or the format's own code, which calls back into
 * the same formatter. Scalars become little-endian images, and these and most string and block
 * bytes pass through EcrireDonnees and LireDonnees, where strict mode and lectureIncomplete_ are
 * handled. The sized formatter replaces the buffer, string and stream operations to carry and
 * check lengths. Between calls, the stream position, lectureIncomplete_ and the nesting depth
 * carry the state.
 */
#include "runtime/Serialisation.h"

#include "runtime/ChainesRessources.h"
#include "runtime/Extended80.h"
#include "runtime/GestionnaireNomsDeClasse.h"

#include <bit>
#include <cstring>
#include <limits>
#include <sys/stat.h>

namespace {

// Shifts rather than copies memory, so the layout does not depend on the host's byte order:
// int32_t 0x01020304 gives 04 03 02 01.
template <class T>
void enImage(T v, uint8_t* image)
{
    using U = std::make_unsigned_t<T>;
    // Shifting the unsigned form keeps a sign bit from spreading; -2 as int16_t becomes 0xFFFE,
    // stored FE FF.
    const U u = static_cast<U>(v);
    for (size_t i = 0; i < sizeof(T); ++i)
        image[i] = static_cast<uint8_t>(u >> (8 * i));
}

// Inverse of enImage; image must hold sizeof(T) bytes.
template <class T>
T depuisImage(const uint8_t* image)
{
    using U = std::make_unsigned_t<T>;
    U u = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        u = static_cast<U>(u | (U(image[i]) << (8 * i)));
    return static_cast<T>(u);
}

// Saturates a 64-bit count at 2147483647 instead of letting it wrap negative. Negative values pass
// through.
int32_t enInt32(int64_t n)
{
    if (n > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(n);
}

} // namespace

// ---------------------------------------------------------------------------
// TCustomFormatter

QZ_DEFINIR_CLASSE_ABSTRAITE(TCustomFormatter, TObjetInterfacable)
QZ_DEFINIR_CLASSE_ABSTRAITE(TBinaryFormatter, TCustomFormatter)
QZ_DEFINIR_CLASSE_ABSTRAITE(TBinaryFormatterWithSize, TBinaryFormatter)
QZ_DEFINIR_CLASSE(TCustomSerializable, TObjetInterfacable)

TCustomFormatter::TCustomFormatter(Stream* flux, bool proprietaireDuFlux, TObject* controleur)
    : TObjetInterfacable(controleur), proprietaireDuFlux_(proprietaireDuFlux), flux_(flux)
{
    // Ownership is forced here because no caller holds a pointer to this new stream, so only the
    // destructor can free it.
    if (!flux_) {
        flux_ = new MemoryStream;
        proprietaireDuFlux_ = true;
    }
}

TCustomFormatter::TCustomFormatter(const std::string& nomFichier, uint16_t mode, TObject* controleur)
    : TObjetInterfacable(controleur)
{
    struct stat st {};
    if (::stat(nomFichier.c_str(), &st) != 0) {
        // The temporary stream is destroyed at the closing brace, before the file is opened again
        // with the caller's mode.
        FileStream vide(nomFichier, fmCreate);
    }
    flux_ = new FileStream(nomFichier, mode);
    proprietaireDuFlux_ = true;
}

TCustomFormatter::~TCustomFormatter()
{
    if (proprietaireDuFlux_)
        delete flux_;
}

int64_t TCustomFormatter::GetPosition()
{
    return flux_->Position();
}

void TCustomFormatter::SetPosition(int64_t position)
{
    flux_->SetPosition(position);
}

int64_t TCustomFormatter::GetTaille()
{
    return flux_->Size();
}

uint8_t* TCustomFormatter::GetMemoire()
{
    auto* m = dynamic_cast<MemoryStream*>(flux_);
    return m ? m->Memory() : nullptr;
}

namespace {

// Stands both for a null object and for "no format class". The comparison on reading is exact, so
// a class with this very name would be read back as a null object.
const std::string Nil = "NIL";

[[noreturn]] void erreurClasseInconnue(const std::string& nom)
{
    throw EReadError(Format(LoadResString(SClasseInconnueFlux), {nom}));
}

} // namespace

void ErreurClasseInattendue(const std::string& nomClasse)
{
    throw EInvalidCast(Format(LoadResString(SClasseInattendueFlux), {nomClasse}));
}

// With tailleMinimale of 0 or less, only the sign of nombre is checked.
void VerifierNombreLu(IFormatter& formatter, int64_t nombre, int64_t tailleMinimale)
{
    const int64_t reste = formatter.GetStream().Remaining();
    // Dividing avoids the overflow that nombre x tailleMinimale could cause. With 10 bytes left
    // and items of at least 4 bytes, 10 / 4 = 2, so a count of 3 is refused.
    if (nombre < 0 || (tailleMinimale > 0 && nombre > reste / tailleMinimale))
        throw EReadError(LoadResString(SReadError));
}

void TCustomFormatter::EcrireObjet(TObject* objet, const TCustomFormatSerialisation* fmt)
{
    if (!objet) {
        EcrireChaine(Nil);
        return;
    }
    // Tested before the first write, so an unsupported object leaves the stream untouched.
    ISerializable* serialisable = Supports<ISerializable>(objet);
    if (!serialisable)
        return;
    // Whatever this process writes, it can read back.
    if (!TGestionnaireNomsDeClasse::ClasseDuNom(objet->ClassName()))
        TGestionnaireNomsDeClasse::EnregistrerClasse(objet->ClassType());
    EcrireChaine(objet->ClassName());
    // The second name tells LireObjet who reads the body: the named format class, or the object's
    // own Deserialiser when it is "NIL".
    if (fmt) {
        EcrireChaine(fmt->ClassName());
        fmt->Serialiser(objet, *this);
        return;
    }
    EcrireChaine(Nil);
    serialisable->Serialiser(*this, nullptr);
}

TObject* TCustomFormatter::LireObjet(const TCustomFormatSerialisation*)
{
    std::string nom;
    const int32_t lu = LireChaine(nom);
    // Both tests are needed: a negative result covers a missing or negative length, while the flag
    // covers characters cut short, where the result is a positive count.
    if (lu < 0 || GetLectureIncomplete())
        throw EReadError(LoadResString(SReadError));
    if (nom == Nil)
        return nullptr;
    const TClasse* classe = TGestionnaireNomsDeClasse::ClasseDuNom(nom);
    if (!classe || !classe->EstCreable())
        erreurClasseInconnue(nom);

    std::string nomFormat;
    if (LireChaine(nomFormat) < 0 || GetLectureIncomplete())
        throw EReadError(LoadResString(SReadError));

    // Bounds recursion driven by the stream's content. Null objects have already returned, so they
    // do not count as a level.
    if (profondeur_ >= ProfondeurMaximaleObjets)
        throw EReadError(LoadResString(SReadError));
    // Decrements in its destructor, so the depth is restored on return and also when a nested read
    // throws; otherwise a formatter reused after an error would keep a wrong depth.
    struct Niveau {
        int& p;
        explicit Niveau(int& q) : p(q) { ++p; }
        ~Niveau() { --p; }
    } niveau(profondeur_);

    if (nomFormat != Nil) {
        const TClasse* classeFormat = TGestionnaireNomsDeClasse::ClasseDuNom(nomFormat);
        // The name comes from the stream, so the class must be a format class before a blank
        // instance is made.
        if (!classeFormat || !classeFormat->InheritsFrom(TCustomFormatSerialisation::Classe()))
            erreurClasseInconnue(nomFormat);
        std::unique_ptr<TObject> format(classeFormat->CreerVierge());
        auto* f = dynamic_cast<TCustomFormatSerialisation*>(format.get());
        if (!f)
            erreurClasseInconnue(nomFormat);
        // The format creates and reads the object itself; AfterConstruction is not called here on
        // this path. The format instance is freed on leaving the block.
        return f->CreerObjet(classe, *this);
    }

    // Held by unique_ptr so that an exception from Deserialiser or AfterConstruction frees the
    // half-read object.
    std::unique_ptr<TObject> objet(classe->CreerVierge());
    ISerializable* serialisable = Supports<ISerializable>(objet.get());
    if (!serialisable)
        erreurClasseInconnue(nom);
    serialisable->Deserialiser(*this, nullptr);
    // Runs after the fields are read, so an override sees the loaded state.
    objet->AfterConstruction();
    return objet.release();
}

// ---------------------------------------------------------------------------
// TCustomSerializable

void TCustomSerializable::Serialiser(IFormatter&, const TCustomFormatSerialisation*) {}

void TCustomSerializable::Deserialiser(IFormatter&, const TCustomFormatSerialisation*) {}

// The formatter writes the names and then calls this object's Serialiser, so Serialiser must not
// call EcrireDans on itself or it would recurse without end.
void TCustomSerializable::EcrireDans(IFormatter& formatter, const TCustomFormatSerialisation* fmt)
{
    formatter.EcrireObjet(this, fmt);
}

void EnregistrerClasseSerializable(const TClasse* classe)
{
    TGestionnaireNomsDeClasse::EnregistrerClasse(classe);
}

void InitialiserSerialisation()
{
    EnregistrerClasseSerializable(TCustomSerializable::Classe());
}

// ---------------------------------------------------------------------------
// TBinaryFormatter

void TBinaryFormatter::erreurLecture()
{
    throw EReadError(LoadResString(SReadError));
}

void TBinaryFormatter::erreurEcriture()
{
    throw EReadError(LoadResString(SWriteError));
}

// Asks nothing of the stream when n is 0 or less. Zero succeeds in both modes, whereas a negative
// n counts as a failed write in strict mode.
int32_t TBinaryFormatter::EcrireDonnees(const void* bloc, int32_t n)
{
    const int32_t ecrits = n > 0 ? enInt32(flux_->Write(bloc, n)) : 0;
    if (ModeStrict && ecrits != n)
        erreurEcriture();
    return ecrits;
}

int32_t TBinaryFormatter::LireDonnees(void* bloc, int32_t n)
{
    const int32_t lus = n > 0 ? enInt32(flux_->Read(bloc, n)) : 0;
    // Overwritten by each call, so a complete read clears the mark of an earlier short one; test
    // it straight after the read concerned. A negative n also sets it, since 0 bytes differ from
    // n.
    lectureIncomplete_ = lus != n;
    if (ModeStrict && lectureIncomplete_)
        erreurLecture();
    return lus;
}

// Callers fill image with the variable's current value first, and only the bytes received replace
// it. Reading two bytes AA BB into an int32_t holding 0x11223344 gives 0x1122BBAA.
int32_t TBinaryFormatter::lireScalaire(uint8_t* image, int32_t n)
{
    // Ten bytes is the largest scalar, the extended; a larger n would overrun this buffer.
    uint8_t lu[10] = {};
    const int32_t recus = LireDonnees(lu, n);
    std::memcpy(image, lu, static_cast<size_t>(recus > 0 ? recus : 0));
    return recus;
}

int32_t TBinaryFormatter::EcrireBuffer(const void* bloc, int32_t n) { return EcrireDonnees(bloc, n); }
int32_t TBinaryFormatter::LireBuffer(void* bloc, int32_t n) { return LireDonnees(bloc, n); }
int32_t TBinaryFormatter::EcrireBrut(const void* bloc, int32_t n) { return EcrireDonnees(bloc, n); }
int32_t TBinaryFormatter::LireBrut(void* bloc, int32_t n) { return LireDonnees(bloc, n); }

int32_t TBinaryFormatter::EcrireBooleen(bool v)
{
    const uint8_t b = v ? 1 : 0;
    return EcrireDonnees(&b, 1);
}

int32_t TBinaryFormatter::LireBooleen(bool& v)
{
    // Starts from the current value, so v is unchanged when no byte arrives. Any non-zero byte
    // reads as true.
    uint8_t b = v ? 1 : 0;
    const int32_t r = lireScalaire(&b, 1);
    v = b != 0;
    return r;
}

// Generates the write and read pair for one integer type. The read encodes the old value first, as
// lireScalaire requires.
#define QZ_SCALAIRE(Nom, Type)                                \
    int32_t TBinaryFormatter::Ecrire##Nom(Type v)             \
    {                                                         \
        uint8_t image[sizeof(Type)];                          \
        enImage(v, image);                                    \
        return EcrireDonnees(image, sizeof(Type));            \
    }                                                         \
    int32_t TBinaryFormatter::Lire##Nom(Type& v)              \
    {                                                         \
        uint8_t image[sizeof(Type)];                          \
        enImage(v, image);                                    \
        const int32_t r = lireScalaire(image, sizeof(Type));  \
        v = depuisImage<Type>(image);                         \
        return r;                                             \
    }

QZ_SCALAIRE(Char, char)
QZ_SCALAIRE(ShortInt, int8_t)
QZ_SCALAIRE(SmallInt, int16_t)
QZ_SCALAIRE(Integer, int32_t)
QZ_SCALAIRE(Int64, int64_t)
QZ_SCALAIRE(Byte, uint8_t)
QZ_SCALAIRE(Word, uint16_t)
QZ_SCALAIRE(Cardinal, uint32_t)
#undef QZ_SCALAIRE

int32_t TBinaryFormatter::EcrireDouble(double v)
{
    uint8_t image[8];
    enImage(std::bit_cast<uint64_t>(v), image);
    return EcrireDonnees(image, 8);
}

// Works on the 64-bit pattern, so NaN payloads and signed zero are not altered by a numeric
// conversion.
int32_t TBinaryFormatter::LireDouble(double& v)
{
    uint8_t image[8];
    enImage(std::bit_cast<uint64_t>(v), image);
    const int32_t r = lireScalaire(image, 8);
    v = std::bit_cast<double>(depuisImage<uint64_t>(image));
    return r;
}

int32_t TBinaryFormatter::EcrireExtended(double v)
{
    uint8_t image[10];
    DoubleEnExtended(v, image);
    return EcrireDonnees(image, 10);
}

int32_t TBinaryFormatter::LireExtended(double& v)
{
    uint8_t image[10];
    // The old value is converted as well, so a short read mixes new bytes with valid extended
    // bytes rather than uninitialised ones.
    DoubleEnExtended(v, image);
    const int32_t r = lireScalaire(image, 10);
    v = ExtendedEnDouble(image);
    return r;
}

// The result leaves out the 4 length bytes: "abc" writes 03 00 00 00 61 62 63 and returns 3.
int32_t TBinaryFormatter::EcrireChaine(const std::string& v)
{
    const auto longueur = static_cast<int32_t>(v.size());
    EcrireInteger(longueur);
    if (longueur <= 0)
        return longueur;
    return EcrireDonnees(v.data(), longueur);
}

// Returns -1 with v untouched when the length itself is cut short; a zero or negative length
// clears v and is returned as it is.
int32_t TBinaryFormatter::LireChaine(std::string& v)
{
    int32_t longueur = 0;
    if (LireInteger(longueur) < 4)
        return -1;
    if (longueur <= 0) {
        v.clear();
        return longueur;
    }
    return lireCaracteres(v, longueur);
}

int32_t TBinaryFormatter::lireCaracteres(std::string& v, int32_t longueur)
{
    // Never allocate more than the stream can deliver: a length beyond the
    // bytes left gives the bytes that are there, as a short read.
    const int64_t reste = flux_->Remaining();
    if (longueur > reste) {
        if (ModeStrict)
            erreurLecture();
        v.assign(static_cast<size_t>(reste), '\0');
        flux_->Read(v.data(), reste);
        // Set by hand because this read goes straight to flux_, bypassing LireDonnees. A length of
        // 100 with 7 bytes left gives a 7-byte string, a result of 7 and this flag.
        lectureIncomplete_ = true;
        return static_cast<int32_t>(reste);
    }
    v.assign(static_cast<size_t>(longueur), '\0');
    const int32_t lus = LireDonnees(v.data(), longueur);
    // Drops the zero padding that no received byte replaced.
    if (lus < longueur)
        v.resize(static_cast<size_t>(lus > 0 ? lus : 0));
    return lus;
}

// The prefix counts code units but the result counts bytes: two units write a length of 2, then 4
// bytes, and return 4.
int32_t TBinaryFormatter::EcrireChaineWide(const std::u16string& v)
{
    const auto longueur = static_cast<int32_t>(v.size());
    EcrireInteger(longueur);
    if (longueur <= 0)
        return longueur;
    std::string octets(v.size() * 2, '\0');
    for (size_t i = 0; i < v.size(); ++i) {
        octets[2 * i] = static_cast<char>(v[i] & 0xFF);
        octets[2 * i + 1] = static_cast<char>(v[i] >> 8);
    }
    return EcrireDonnees(octets.data(), static_cast<int32_t>(octets.size()));
}

int32_t TBinaryFormatter::LireChaineWide(std::u16string& v)
{
    int32_t longueur = 0;
    if (LireInteger(longueur) < 4)
        return -1;
    if (longueur <= 0) {
        v.clear();
        return longueur;
    }
    // Computed in 64 bits because twice an int32 count can exceed the int32 range.
    const int64_t demande = int64_t(longueur) * 2;
    const int64_t reste = flux_->Remaining();
    std::string octets;
    int32_t lus = 0;
    if (demande > reste) {
        if (ModeStrict)
            erreurLecture();
        octets.assign(static_cast<size_t>(reste), '\0');
        lus = enInt32(flux_->Read(octets.data(), reste));
        lectureIncomplete_ = true;
    } else {
        octets.assign(static_cast<size_t>(demande), '\0');
        lus = LireDonnees(octets.data(), static_cast<int32_t>(demande));
    }
    // An odd trailing byte is dropped: 5 bytes received make 2 units, though the result is still
    // 5.
    const size_t unites = static_cast<size_t>(lus > 0 ? lus : 0) / 2;
    v.assign(unites, u'\0');
    for (size_t i = 0; i < unites; ++i)
        v[i] = static_cast<char16_t>(uint8_t(octets[2 * i]) | (uint8_t(octets[2 * i + 1]) << 8));
    return lus;
}

int32_t TBinaryFormatter::EcrireStream(Stream& source)
{
    const int64_t taille = source.Size();
    if (taille <= 0)
        return static_cast<int32_t>(taille);
    // Refused in every mode, since the result is an int32.
    if (taille > std::numeric_limits<int32_t>::max())
        erreurEcriture();
    // A count of 0 asks CopyFrom for the whole source. Outside strict mode a partial copy goes
    // unreported, as the source size is returned either way.
    const int64_t copies = flux_->CopyFrom(source, 0);
    if (ModeStrict && copies != taille)
        erreurEcriture();
    return static_cast<int32_t>(taille);
}

// Ignores the current position, so this suits a stream holding nothing else. It leaves
// lectureIncomplete_ as it was.
int32_t TBinaryFormatter::LireStream(Stream& destination)
{
    const int64_t taille = flux_->Size();
    if (taille <= 0)
        return static_cast<int32_t>(taille);
    const int64_t copies = destination.CopyFrom(*flux_, 0);
    if (ModeStrict && copies != taille)
        erreurLecture();
    return enInt32(taille);
}

// ---------------------------------------------------------------------------
// TBinaryFormatterWithSize

int32_t TBinaryFormatterWithSize::EcrireBuffer(const void* bloc, int32_t n)
{
    uint8_t image[4];
    enImage(n, image);
    // Writes the size directly to flux_, so an override of EcrireDonnees sees only the block, and
    // the result excludes these 4 bytes.
    if (flux_->Write(image, 4) != 4) {
        if (ModeStrict)
            erreurEcriture();
        return -1;
    }
    return EcrireDonnees(bloc, n);
}

int32_t TBinaryFormatterWithSize::LireBuffer(void* bloc, int32_t n)
{
    uint8_t image[4];
    if (flux_->Read(image, 4) != 4) {
        if (ModeStrict)
            erreurLecture();
        return -1;
    }
    const int32_t stockee = depuisImage<int32_t>(image);
    if (stockee == n)
        return LireDonnees(bloc, n);
    // Never reads past the caller's n bytes. Stored 10 and asked 6 reads 6, skips 4 and returns
    // 10; stored 4 and asked 6 reads 4 and returns 4.
    const int32_t m = stockee < n ? stockee : n;
    const int32_t lus = LireDonnees(bloc, m);
    if (lus < m)
        return lus;
    // Leaves the position just after the stored block, so the next value is read from the right
    // place, even when strict mode raises below.
    if (stockee > n)
        flux_->Seek(int64_t(stockee) - n, SeekOrigin::Current);
    if (ModeStrict)
        erreurLecture();
    // lectureIncomplete_ is false after a mismatch whose bytes all arrived, so callers must
    // compare the result with n.
    return stockee;
}

// Same bytes as the inherited version, but a length that could not be written is reported as -1
// and the characters are not attempted.
int32_t TBinaryFormatterWithSize::EcrireChaine(const std::string& v)
{
    const auto longueur = static_cast<int32_t>(v.size());
    if (EcrireInteger(longueur) < 4)
        return -1;
    if (longueur == 0)
        return 0;
    return EcrireDonnees(v.data(), longueur);
}

int32_t TBinaryFormatterWithSize::LireChaine(std::string& v)
{
    int32_t longueur = 0;
    if (LireInteger(longueur) < 4)
        return -1;
    if (longueur == 0) {
        v.clear();
        return 0;
    }
    if (longueur < 0) {
        v.clear();
        return LireDonnees(nullptr, longueur); // nothing arrives: short read
    }
    return lireCaracteres(v, longueur);
}

int32_t TBinaryFormatterWithSize::EcrireStream(Stream& source)
{
    const int64_t taille = source.Size();
    // Checked before the size is written, so an oversized source adds nothing to the stream.
    if (taille > std::numeric_limits<int32_t>::max())
        erreurEcriture();
    if (EcrireInteger(static_cast<int32_t>(taille)) < 4)
        return -1;
    if (taille <= 0)
        return static_cast<int32_t>(taille);
    return TBinaryFormatter::EcrireStream(source);
}

bool TBinaryFormatterWithSize::LireStreamEnPlace(std::span<const uint8_t>& vue)
{
    const uint8_t* octets = flux_->OctetsEnMemoire();
    // Returns before anything is consumed, so the caller can still fall back to LireStream from
    // the same position.
    if (!octets || flux_->Remaining() < 4)
        return false;
    int32_t taille = 0;
    if (LireInteger(taille) < 4)
        erreurLecture();
    if (taille < 0 || taille > flux_->Remaining())
        erreurLecture();
    // Taken after the size was read, so it is the offset of the first content byte in the memory
    // block.
    const int64_t debut = flux_->Position();
    vue = std::span<const uint8_t>(taille == 0 ? nullptr : octets + debut, static_cast<std::size_t>(taille));
    // Making the view moves nothing, so the position is advanced here to where LireStream would
    // leave it.
    flux_->SetPosition(debut + taille);
    return true;
}

int32_t TBinaryFormatterWithSize::LireStream(Stream& destination)
{
    int32_t taille = 0;
    if (LireInteger(taille) < 4)
        return -1;
    // Must return before CopyFrom, where a count of 0 means the whole stream and would copy
    // unrelated bytes into destination.
    if (taille == 0)
        return 0;
    if (taille < 0 || taille > flux_->Remaining())
        erreurLecture();
    const int64_t copies = destination.CopyFrom(*flux_, taille);
    if (copies != taille)
        erreurLecture();
    return taille;
}
