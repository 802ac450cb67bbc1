// The array family: element operations of every element type and the
// registration of the array classes. The one instantiation of the generic
// array for each element type is in the ArrayInstances*.cpp units, a few
// element types each, so that they compile side by side.
#include "runtime/ArrayTemplateImpl.h"

#include "runtime/ArrayInstances.h"
#include "runtime/ArrayOfBooleen.h"
#include "runtime/ArrayOfClasses.h"
#include "runtime/ArrayOfDuree.h"
#include "runtime/ArrayOfInterface.h"
#include "runtime/ArrayOfObject.h"
#include "runtime/Comparaison.h"
#include "runtime/FormateurDuree.h"
#include "runtime/Trace.h"
#include "runtime/ArrayOfCardinal.h"
#include "runtime/ArrayOfDomaine.h"
#include "runtime/ArrayOfDouble.h"
#include "runtime/ArrayOfInt64.h"
#include "runtime/ArrayOfInteger.h"
#include "runtime/ArrayOfReal.h"
#include "runtime/ArrayOfSingle.h"
#include "runtime/ArrayOfString.h"
#include "runtime/ArrayOfTDateTime.h"
#include "runtime/ArrayOfWideString.h"
#include "runtime/Collation.h"
#include "runtime/GestionnaireNomsDeClasse.h"
#include "platform/CodePage.h"

#include <cmath>

// ---------------------------------------------------------------------------
// Shared helpers

namespace array_detail {

// Turns a short reason into an EReadError for verifierLecture, lireEntete and the week-set reader.
// It always throws, so the code after a guarded call can rely on the tested condition.
void erreurFluxTableau(const char* raison)
{
    throw EReadError(std::string("Flux de tableau incorrect : ") + raison);
}

void erreurTranstypage()
{
    throw EInvalidCast("Transtypage de classe incorrect");
}

void erreurIndice(int32_t indice)
{
    throw ERangeError("Indice de tableau hors limites (" + IntToStr(indice) + ")");
}

// Meant to be called with the read itself as the second argument: arguments are evaluated before
// the body, so GetLectureIncomplete is asked after that read. Either sign of a short read raises
// EReadError: a count below attendus (3 where 4 is expected) or the incomplete flag. String
// readers pass 0, their length being unknown beforehand, and so depend on the flag.
void verifierLecture(IFormatter& f, int32_t lus, int32_t attendus)
{
    if (lus < attendus || f.GetLectureIncomplete())
        erreurFluxTableau("fin de flux inattendue");
}

bool lireBooleen(IFormatter& f)
{
    bool v = false;
    verifierLecture(f, f.LireBooleen(v), 1);
    return v;
}

int32_t lireInteger(IFormatter& f)
{
    int32_t v = 0;
    verifierLecture(f, f.LireInteger(v), 4);
    return v;
}

void affecterReserve(TCustomParametre*, int32_t)
{
}

void erreurParPage(int32_t elementsParPage)
{
    // Accented letters are written as single-byte hex escapes. Such an escape swallows every hex
    // digit that follows it, so a letter from a to f or a digit right after it would change the
    // character.
    throw EInvalidOperation("Nombre d'\xE9l\xE9ments par page incorrect : " + IntToStr(elementsParPage));
}

// Sets the layout of the array header. lireEntete must read the same eight values, with the same
// types and in the same order; a field added or moved on one side only shifts all that follow it.
void ecrireEntete(IFormatter& f, const EnteteFlux& e)
{
    f.EcrireBooleen(e.libererElements);
    f.EcrireInteger(e.nombreTotalElements);
    f.EcrireBooleen(e.avecDoublons);
    f.EcrireBooleen(e.toujoursTrie);
    f.EcrireInteger(e.elementsParPage);
    f.EcrireBooleen(e.dynamique);
    f.EcrireInteger(e.parametreComparaison);
    f.EcrireInteger(e.maximum);
}

EnteteFlux lireEntete(IFormatter& f)
{
    EnteteFlux e;
    e.libererElements = lireBooleen(f);
    e.nombreTotalElements = lireInteger(f);
    e.avecDoublons = lireBooleen(f);
    e.toujoursTrie = lireBooleen(f);
    e.elementsParPage = lireInteger(f);
    e.dynamique = lireBooleen(f);
    e.parametreComparaison = lireInteger(f);
    e.maximum = lireInteger(f);
    // A page size of 0 or less is refused here, before the header reaches the caller, and is
    // reported as a stream error. erreurParPage reports a bad page size as an EInvalidOperation
    // instead.
    if (e.elementsParPage < 1)
        erreurFluxTableau("nombre d'\xE9l\xE9ments par page incorrect");
    return e;
}

// Appends one traced value per statement, which fixes their order in the text. Booleans are
// spelled as in TMethodesBooleen::TexteValeur.
std::string tracerAttributs(TCustomTraceur& t, const AttributsTrace& a)
{
    auto booleen = [](bool b) { return std::string(b ? "True" : "False"); };
    std::string r = t.TracerValeur("LibererElements", booleen(a.libererElements));
    r += t.TracerValeur("Dynamique", booleen(a.dynamique));
    r += t.TracerValeur("AvecDoublons", booleen(a.avecDoublons));
    r += t.TracerValeur("ToujoursTrie", booleen(a.toujoursTrie));
    r += t.TracerValeur("TriInverse", booleen(a.triInverse));
    r += t.TracerValeur("ElementsParPage", IntToStr(a.elementsParPage));
    r += t.TracerValeur("NombreTotalElements", IntToStr(a.nombreTotalElements));
    r += t.TracerValeur("NombreElements", IntToStr(a.nombreElements));
    return r;
}

// Bytes left between the position and the end of the stream, with 0 as the floor when the position
// lies past the end. Comparing an announced count with it lets a reader refuse an impossible count
// before it starts looping.
int64_t octetsRestants(IFormatter& f)
{
    const int64_t r = f.GetTaille() - f.GetPosition();
    return r < 0 ? 0 : r;
}

} // namespace array_detail

using namespace array_detail;

namespace {

// Reduces a comparison result to -1, 0 or 1, for sources that promise only a sign.
int signe(int64_t c)
{
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Order of two floats once declared unequal; a NaN sorts after every number
// and equals another NaN, so that sorting and bisection stay consistent.
int ordreFlottants(double a, double b, bool egaux)
{
    const bool nanA = std::isnan(a);
    const bool nanB = std::isnan(b);
    // NaN is handled before egaux is looked at, because a tolerance test on a NaN is false and so
    // are < and >: the last line would make NaN equal to every number. Here (NaN, 5) gives 1, (5,
    // NaN) gives -1 and (NaN, NaN) gives 0.
    if (nanA || nanB)
        return nanA == nanB ? 0 : (nanA ? 1 : -1);
    if (egaux)
        return 0;
    // The final 0 can be reached: for two infinities of the same sign the callers' a - b is NaN,
    // so egaux is false, yet neither value is smaller.
    return a < b ? -1 : (a > b ? 1 : 0);
}

double lireDouble(IFormatter& f)
{
    double v = 0;
    verifierLecture(f, f.LireDouble(v), 8);
    return v;
}

// Gives one byte per UTF-16 code unit, so the reserved size is exact. A unit without a
// Windows-1252 code becomes '?' and sets perte; perte is cleared on entry and so speaks of this
// call alone.
std::string versWindows1252(const std::u16string& s, bool& perte)
{
    std::string r;
    r.reserve(s.size());
    perte = false;
    for (char16_t c : s) {
        const int b = platform::unicodeToWindows1252(c);
        if (b < 0) {
            perte = true;
            r += '?';
        } else {
            r += static_cast<char>(b);
        }
    }
    return r;
}

} // namespace

// ---------------------------------------------------------------------------
// Scalars

int TMethodesCardinal::Comparer(const Element& a, const Element& b, intptr_t, intptr_t)
{
    // Compared directly rather than by subtraction, which would wrap on unsigned values: 1 - 2
    // gives 4294967295, not a negative number.
    return a < b ? -1 : (a > b ? 1 : 0);
}
void TMethodesCardinal::Ecrire(const Element& e, IFormatter& f, const TCustomFormatSerialisation*)
{
    f.EcrireCardinal(e);
}
TMethodesCardinal::Element TMethodesCardinal::Lire(IFormatter& f, const TCustomFormatSerialisation*)
{
    uint32_t v = 0;
    verifierLecture(f, f.LireCardinal(v), 4);
    return v;
}
std::string TMethodesCardinal::TexteValeur(const Element& e)
{
    // Widened first, so that values above 2147483647 are not printed as negative numbers.
    return IntToStr(static_cast<long long>(e));
}

int TMethodesInteger::Comparer(const Element& a, const Element& b, intptr_t, intptr_t)
{
    // No subtraction here either: -2147483648 minus 1 does not fit in 32 bits.
    return a < b ? -1 : (a > b ? 1 : 0);
}
void TMethodesInteger::Ecrire(const Element& e, IFormatter& f, const TCustomFormatSerialisation*)
{
    f.EcrireInteger(e);
}
TMethodesInteger::Element TMethodesInteger::Lire(IFormatter& f, const TCustomFormatSerialisation*)
{
    return lireInteger(f);
}
std::string TMethodesInteger::TexteValeur(const Element& e)
{
    return IntToStr(e);
}

int TMethodesBooleen::Comparer(const Element& a, const Element& b, intptr_t, intptr_t)
{
    // Both operands are 0 or 1, so the difference is already -1, 0 or 1, with False before True.
    return int(a) - int(b);
}
void TMethodesBooleen::Ecrire(const Element& e, IFormatter& f, const TCustomFormatSerialisation*)
{
    f.EcrireBooleen(e);
}
TMethodesBooleen::Element TMethodesBooleen::Lire(IFormatter& f, const TCustomFormatSerialisation*)
{
    return lireBooleen(f);
}
std::string TMethodesBooleen::TexteValeur(const Element& e)
{
    return e ? "True" : "False";
}

int TMethodesDouble::Comparer(const Element& a, const Element& b, intptr_t, intptr_t)
{
    // The tolerance is absolute: 1.0 and 1.0000000001 are equal, while 1.0 and 1.00000001 are
    // ordered. Near 1e9 neighbouring doubles are already about 1.2e-7 apart, so there only
    // identical values are equal.
    return ordreFlottants(a, b, std::fabs(a - b) <= 1e-9);
}
void TMethodesDouble::Ecrire(const Element& e, IFormatter& f, const TCustomFormatSerialisation*)
{
    f.EcrireDouble(e);
}
TMethodesDouble::Element TMethodesDouble::Lire(IFormatter& f, const TCustomFormatSerialisation*)
{
    return lireDouble(f);
}
std::string TMethodesDouble::TexteValeur(const Element& e)
{
    return FloatToStr(e);
}

int TMethodesInt64::Comparer(const Element& a, const Element& b, intptr_t, intptr_t)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}
void TMethodesInt64::Ecrire(const Element& e, IFormatter& f, const TCustomFormatSerialisation*)
{
    f.EcrireInt64(e);
}
TMethodesInt64::Element TMethodesInt64::Lire(IFormatter& f, const TCustomFormatSerialisation*)
{
    int64_t v = 0;
    verifierLecture(f, f.LireInt64(v), 8);
    return v;
}
std::string TMethodesInt64::TexteValeur(const Element& e)
{
    return IntToStr(e);
}

int TMethodesReal::Comparer(const Element& a, const Element& b, intptr_t, intptr_t)
{
    // The tolerance grows with the smaller magnitude but does not drop below 1e-12. Around 1000000
    // it is 1e-6; for 0.5 the product would be 5e-13, so the floor of 1e-12 applies.
    const double tolerance = std::max(1e-12, 1e-12 * std::min(std::fabs(a), std::fabs(b)));
    return ordreFlottants(a, b, std::fabs(a - b) <= tolerance);
}
void TMethodesReal::Ecrire(const Element& e, IFormatter& f, const TCustomFormatSerialisation*)
{
    f.EcrireDouble(e);
}
TMethodesReal::Element TMethodesReal::Lire(IFormatter& f, const TCustomFormatSerialisation*)
{
    return lireDouble(f);
}
std::string TMethodesReal::TexteValeur(const Element& e)
{
    return FloatToStr(e);
}

int TMethodesSingle::Comparer(const Element& a, const Element& b, intptr_t p1, intptr_t p2)
{
    // Widening a float to double is exact, so the absolute tolerance of 1e-9 is applied to the
    // true difference of the two values.
    return TMethodesDouble::Comparer(double(a), double(b), p1, p2);
}
void TMethodesSingle::Ecrire(const Element& e, IFormatter& f, const TCustomFormatSerialisation*)
{
    // Singles take the 8 bytes of a double in the stream. Lire must therefore read a double and
    // narrow it, which gives back the float that was written.
    f.EcrireDouble(double(e));
}
TMethodesSingle::Element TMethodesSingle::Lire(IFormatter& f, const TCustomFormatSerialisation*)
{
    return static_cast<float>(lireDouble(f));
}
std::string TMethodesSingle::TexteValeur(const Element& e)
{
    return FloatToStr(double(e));
}

int TMethodesTDateTime::Comparer(const Element& a, const Element& b, intptr_t, intptr_t)
{
    // No tolerance, unlike the Double and Real comparisons: two dates are equal only when their
    // values are identical, however small the gap.
    return ordreFlottants(a, b, a == b);
}
void TMethodesTDateTime::Ecrire(const Element& e, IFormatter& f, const TCustomFormatSerialisation*)
{
    f.EcrireDouble(e);
}
TMethodesTDateTime::Element TMethodesTDateTime::Lire(IFormatter& f, const TCustomFormatSerialisation*)
{
    return lireDouble(f);
}
std::string TMethodesTDateTime::TexteValeur(const Element& e)
{
    return DateTimeToStr(e);
}

// ---------------------------------------------------------------------------
// Strings

int TMethodesString::Comparer(const Element& a, const Element& b, intptr_t, intptr_t)
{
    return collation::compare(a, b, collation::Mode::Word);
}
void TMethodesString::Ecrire(const Element& e, IFormatter& f, const TCustomFormatSerialisation*)
{
    f.EcrireChaine(e);
}
TMethodesString::Element TMethodesString::Lire(IFormatter& f, const TCustomFormatSerialisation*)
{
    std::string v;
    // The expected count is 0, so that an empty string is a valid read; a cut stream shows through
    // the incomplete flag.
    verifierLecture(f, f.LireChaine(v), 0);
    return v;
}
std::string TMethodesString::TexteValeur(const Element& e)
{
    return e;
}

int TMethodesWideString::Comparer(const Element& a, const Element& b, intptr_t, intptr_t)
{
    bool perteA = false;
    bool perteB = false;
    // Both texts go through Windows-1252 so that wide strings are ordered by the same collation as
    // TMethodesString. For example U+4E00 and U+4E01 both become '?' and compare as 0; the code
    // units below then put U+4E00 first. Without any loss, a 0 from the collation stands.
    const int c = collation::compare(versWindows1252(a, perteA), versWindows1252(b, perteB),
                                     collation::Mode::Word);
    // Characters outside Windows-1252 all read as '?': texts that differ only
    // there are told apart by their code units.
    if (c == 0 && (perteA || perteB))
        return signe(a.compare(b));
    return c;
}
void TMethodesWideString::Ecrire(const Element& e, IFormatter& f, const TCustomFormatSerialisation*)
{
    f.EcrireChaineWide(e);
}
TMethodesWideString::Element TMethodesWideString::Lire(IFormatter& f, const TCustomFormatSerialisation*)
{
    std::u16string v;
    verifierLecture(f, f.LireChaineWide(v), 0);
    return v;
}
std::string TMethodesWideString::TexteValeur(const Element& e)
{
    bool perte = false;
    // The loss flag is dropped: in a text meant for display, '?' is enough.
    return versWindows1252(e, perte);
}

// ---------------------------------------------------------------------------
// Week sets

int TMethodesElementDomaine::Comparer(const Element& a, const Element& b, intptr_t, intptr_t)
{
    return TMethodesDomaine::Comparer(a, b);
}
void TMethodesElementDomaine::Ecrire(const Element& e, IFormatter& f, const TCustomFormatSerialisation*)
{
    int32_t n = 0;
    // The count precedes the weeks in the stream, hence a first pass to obtain it. The set {3, 10}
    // is written as 2, 3, 10. Both loops must cover the same range, otherwise the count would
    // disagree with the numbers that follow.
    for (int32_t w = 1; w <= 55; ++w)
        n += e.Contient(w) ? 1 : 0;
    f.EcrireInteger(n);
    for (int32_t w = 1; w <= 55; ++w)
        if (e.Contient(w))
            f.EcrireInteger(w);
}
TMethodesElementDomaine::Element TMethodesElementDomaine::Lire(IFormatter& f,
                                                               const TCustomFormatSerialisation*)
{
    TypeDomaineHebdomadaire d;
    const int32_t n = lireInteger(f);
    // Each week takes 4 bytes, so a count needing more than what remains is refused before the
    // loop. The product is computed in 64 bits: 1073741824 * 4 would wrap to 0 in 32 bits and pass
    // the test.
    if (int64_t(n) * 4 > octetsRestants(f))
        erreurFluxTableau("semaines au-del\xE0 de la fin du flux");
    for (int32_t i = 0; i < n; ++i)
        d.Inclure(lireInteger(f));
    return d;
}
TMethodesElementDomaine::Element TMethodesElementDomaine::Copier(const Element& e,
                                                                 TCustomParametre* parametre)
{
    // A week set is copied as a plain value and accepts no copy parameter; passing one is a type
    // error of the caller, raised as EInvalidCast.
    if (parametre != nullptr)
        erreurTranstypage();
    return e;
}
std::string TMethodesElementDomaine::TexteValeur(const Element& e)
{
    return TMethodesDomaine::EnTexte(e, 52);
}

// ---------------------------------------------------------------------------
// Objects, classes, interfaces, durations

int TMethodesTObject::Comparer(const Element& a, const Element& b, intptr_t p1, intptr_t)
{
    // Only the first parameter is handed to the comparison, the second being ignored. The result
    // is cut down to -1, 0 or 1, as for the numeric elements.
    const int32_t c = TCustomComparable::Comparer(a, b, p1);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
void TMethodesTObject::Ecrire(const Element& e, IFormatter& f, const TCustomFormatSerialisation* h)
{
    // Unlike the scalar elements, objects need the serialisation format, so h is passed on here
    // and must be passed on in Lire too.
    f.EcrireObjet(e, h);
}
TMethodesTObject::Element TMethodesTObject::Lire(IFormatter& f, const TCustomFormatSerialisation* h)
{
    return f.LireObjet(h);
}
std::string TMethodesTObject::TexteValeur(const Element& e)
{
    return TCustomTracable::TracerObjet(e, true, nullptr);
}
void TMethodesTObject::Liberer(Element& e)
{
    // Deleting nullptr does nothing, and the caller's own pointer is reset, so freeing the same
    // element twice is harmless.
    delete e;
    e = nullptr;
}

int TMethodesClasses::Comparer(const Element& a, const Element& b, intptr_t, intptr_t)
{
    // Classes are ordered by name, not by address, which keeps the order the same from one run to
    // the next. A null class counts as the empty name, here as in Ecrire and TexteValeur.
    const int c = CompareText(a ? a->ClassName() : std::string(), b ? b->ClassName() : std::string());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
void TMethodesClasses::Ecrire(const Element& e, IFormatter& f, const TCustomFormatSerialisation*)
{
    f.EcrireChaine(e ? e->ClassName() : std::string());
}
TMethodesClasses::Element TMethodesClasses::Lire(IFormatter& f, const TCustomFormatSerialisation*)
{
    std::string nom;
    verifierLecture(f, f.LireChaine(nom), 0);
    // The stream holds only the name; the class comes from the registry that
    // EnregistrerClassesTableaux also fills, so registration has to come before reading.
    return TGestionnaireNomsDeClasse::ClasseDuNom(nom);
}
std::string TMethodesClasses::TexteValeur(const Element& e)
{
    return e ? e->ClassName() : std::string();
}

int TMethodesIInterface::Comparer(const Element& a, const Element& b, intptr_t, intptr_t)
{
    // Interfaces are ordered by address, through integers because < on unrelated pointers has no
    // specified result in C++. The order serves searching within one run and means nothing across
    // runs.
    const auto x = reinterpret_cast<uintptr_t>(a);
    const auto y = reinterpret_cast<uintptr_t>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

int TMethodesDuree::Comparer(const Element& a, const Element& b, intptr_t, intptr_t)
{
    return ComparerDurees(a.Duree, b.Duree);
}
void TMethodesDuree::Ecrire(const Element& e, IFormatter& f, const TCustomFormatSerialisation*)
{
    f.EcrireDouble(e.Duree);
}
TMethodesDuree::Element TMethodesDuree::Lire(IFormatter& f, const TCustomFormatSerialisation*)
{
    // The stream holds a bare double; the conversion rebuilds the stored element from it, whereas
    // Ecrire writes the Duree field alone.
    return ConvertirEnDureeStockee(lireDouble(f));
}
std::string TMethodesDuree::TexteValeur(const Element& e)
{
    return TFormateurDureePourDebogage().DureeEnChaine(e.Duree);
}

// ---------------------------------------------------------------------------
// Element traces of their own

std::string TMethodesTObject::TracerElement(const Element& e, bool option, TCustomTraceur& t)
{
    std::string r = t.OuvrirBalise("Element", NomType);
    const int32_t niveau = t.Niveau();
    // The object is traced one level deeper than its tag: with the tag at level 2, the content is
    // at 3. The level goes back to 2 before the closing tag, so that both tags line up.
    t.SetNiveau(niveau + 1);
    try {
        r += TCustomTracable::TracerObjet(e, option, &t);
    } catch (...) {
        // The tracer belongs to the caller and outlives this call, so its level is restored before
        // the exception goes on; otherwise later traces would stay one level too deep.
        t.SetNiveau(niveau);
        throw;
    }
    t.SetNiveau(niveau);
    return r + t.FermerBalise("Element");
}

std::string TMethodesClasses::TracerElement(const Element& e, bool, TCustomTraceur& t)
{
    std::string r = t.OuvrirBalise("Element", NomType);
    const int32_t niveau = t.Niveau();
    t.SetNiveau(niveau + 1);
    r += t.TracerValeur("Classe", TexteValeur(e));
    t.SetNiveau(niveau);
    return r + t.FermerBalise("Element");
}

std::string TMethodesIInterface::TracerElement(const Element&, bool, TCustomTraceur& t)
{
    // Only an empty element is traced: the content of an interface is not shown, nor its address.
    std::string r = t.OuvrirBalise("Element", NomType);
    return r + t.FermerBalise("Element");
}

std::string TMethodesElementDomaine::TracerElement(const Element& e, bool, TCustomTraceur& t)
{
    // A week set is traced as its bare text, without the Element tag the other tracers of this
    // section open and close.
    return t.Tracer(TexteValeur(e));
}

// The common parent named by the array classes defined in the ArrayInstances*.cpp units. Being
// abstract, it is left out of the registration below.
QZ_DEFINIR_CLASSE_ABSTRAITE(TCustomArray, TObject)

void EnregistrerClassesTableaux()
{
    // The list is written by hand: a new array class must be added here to be found by name
    // through this registration. TArrayOfIInterface is defined but not listed.
    for (const TClasse* c : {
             TArrayOfCardinal::Classe(),   TFixedArrayOfCardinal::Classe(),
             TArrayOfInteger::Classe(),    TFixedArrayOfInteger::Classe(),
             TArrayOfBooleen::Classe(),    TFixedArrayOfBooleen::Classe(),
             TArrayOfDouble::Classe(),     TFixedArrayOfDouble::Classe(),
             TArrayOfInt64::Classe(),      TFixedArrayOfInt64::Classe(),
             TArrayOfReal::Classe(),       TFixedArrayOfReal::Classe(),
             TArrayOfSingle::Classe(),     TFixedArrayOfSingle::Classe(),
             TArrayOfString::Classe(),     TFixedArrayOfString::Classe(),
             TArrayOfTDateTime::Classe(),  TFixedArrayOfTDateTime::Classe(),
             TArrayOfWideString::Classe(), TFixedArrayOfWideString::Classe(),
             TArrayOfDomaine::Classe(),    TFixedArrayOfTypeDomaine::Classe(),
             TArrayOfDuree::Classe(),      TFixedArrayOfDuree::Classe(),
             TArrayOfTObject::Classe(),    TFixedArrayOfTObject::Classe(),
             TArrayOfClasses::Classe(),
             TPagedArrayOfCardinal::Classe(),  TPagedArrayOfInteger::Classe(),
             TPagedArrayOfBooleen::Classe(),   TPagedArrayOfDouble::Classe(),
             TPagedArrayOfInt64::Classe(),     TPagedArrayOfReal::Classe(),
             TPagedArrayOfSingle::Classe(),    TPagedArrayOfString::Classe(),
             TPagedArrayOfTDateTime::Classe(), TPagedArrayOfWideString::Classe(),
             TPagedArrayOfTypeDomaine::Classe(), TPagedArrayOfDuree::Classe(),
             TPagedArrayOfTObject::Classe(),
         })
        TGestionnaireNomsDeClasse::EnregistrerClasse(c);
}
