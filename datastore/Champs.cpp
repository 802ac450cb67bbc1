/*
 * Completes the typed columns declared in the header: the type names each one answers to, the text
 * of its values and its template code. InitialiserChamps then hands each class, its names and, for
 * the typed ones, a function that creates a column to EnregistrerClasseChamp. Nothing is
 * registered until that function is called.
 */
#include "datastore/Champs.h"

#include "datastore/ChampReference.h"

#include <mutex>

// The order of the names matters: the first is what the column's NomType returns, so an integer
// column reports INTEGER although Int32 is registered too. The list is built on the first call, so
// it can be used during static initialisation.
#define QZ_TYPES_CHAMP(Traits, ...)                                        \
    const std::vector<std::string>& Traits::Types()                        \
    {                                                                      \
        static const std::vector<std::string> types{__VA_ARGS__};          \
        return types;                                                      \
    }

QZ_TYPES_CHAMP(TTraitsChampBooleen, "BOOLEAN")
QZ_TYPES_CHAMP(TTraitsChampCardinal, "CARDINAL", "LONGCARD", "UINT32")
QZ_TYPES_CHAMP(TTraitsChampDouble, "Double")
QZ_TYPES_CHAMP(TTraitsChampDuree, "TypeDureeStockee")
QZ_TYPES_CHAMP(TTraitsChampInt64, "Int64")
QZ_TYPES_CHAMP(TTraitsChampInteger, "INTEGER", "Int32", "TypeNumeroArticle")
QZ_TYPES_CHAMP(TTraitsChampReal, "Real")
QZ_TYPES_CHAMP(TTraitsChampSingle, "Single")
QZ_TYPES_CHAMP(TTraitsChampString, "STRING")
QZ_TYPES_CHAMP(TTraitsChampTDateTime, "TDateTime")
QZ_TYPES_CHAMP(TTraitsChampWideString, "WideString")
QZ_TYPES_CHAMP(TTraitsChampInterface, "IInterface")
QZ_TYPES_CHAMP(TTraitsChampObject, "TOBJECT")

std::string TTraitsChampBooleen::Texte(const bool& v) { return v ? "True" : "False"; }
// long long holds the whole unsigned range, so 4294967295 keeps its value instead of turning into
// -1.
std::string TTraitsChampCardinal::Texte(const uint32_t& v) { return IntToStr(static_cast<long long>(v)); }
std::string TTraitsChampDouble::Texte(const double& v) { return FloatToStr(v); }
std::string TTraitsChampDuree::Texte(const M::Element& v) { return M::TexteValeur(v); }
std::string TTraitsChampInt64::Texte(const int64_t& v) { return IntToStr(static_cast<long long>(v)); }
std::string TTraitsChampInteger::Texte(const int32_t& v) { return IntToStr(v); }
// Real and Double columns both hold a C++ double but are distinct classes, so copying or comparing
// values between them raises EInvalidCast in memeClasse.
std::string TTraitsChampReal::Texte(const double& v) { return FloatToStr(v); }
// Widening is exact and does not round back to the decimal typed: 0.1f reaches FloatToStr as about
// 0.10000000149.
std::string TTraitsChampSingle::Texte(const float& v) { return FloatToStr(static_cast<double>(v)); }
std::string TTraitsChampString::Texte(const std::string& v) { return v; }
std::string TTraitsChampTDateTime::Texte(const M::Element& v) { return M::TexteValeur(v); }
std::string TTraitsChampWideString::Texte(const std::u16string& v) { return M::TexteValeur(v); }
// The text is constant for interfaces and objects; the pointer is not read, so a null value gives
// the same text.
std::string TTraitsChampInterface::Texte(TObject* const&) { return "IInterface"; }
std::string TTraitsChampObject::Texte(TObject* const&) { return "objet"; }

// Pairs with QZ_DECLARER_CHAMP, whose extern template stops other units from instantiating the
// column; a class declared there needs its line below or linking can fail.
#define QZ_DEFINIR_CHAMP(Nom, Traits)                        \
    template class TChampTemplate<Traits>;                   \
    QZ_DEFINIR_CLASSE_ABSTRAITE(Nom, TCustomChamp)

QZ_DEFINIR_CHAMP(TChampBooleen, TTraitsChampBooleen)
QZ_DEFINIR_CHAMP(TChampCardinal, TTraitsChampCardinal)
QZ_DEFINIR_CHAMP(TChampDouble, TTraitsChampDouble)
QZ_DEFINIR_CHAMP(TChampDuree, TTraitsChampDuree)
QZ_DEFINIR_CHAMP(TChampInt64, TTraitsChampInt64)
QZ_DEFINIR_CHAMP(TChampInteger, TTraitsChampInteger)
QZ_DEFINIR_CHAMP(TChampReal, TTraitsChampReal)
QZ_DEFINIR_CHAMP(TChampSingle, TTraitsChampSingle)
QZ_DEFINIR_CHAMP(TChampString, TTraitsChampString)
QZ_DEFINIR_CHAMP(TChampTDateTime, TTraitsChampTDateTime)
QZ_DEFINIR_CHAMP(TChampWideString, TTraitsChampWideString)
QZ_DEFINIR_CHAMP(TChampInterface, TTraitsChampInterface)
QZ_DEFINIR_CHAMP(TChampObject, TTraitsChampObject)

namespace {
// C must offer a Traits alias and a (name, table) constructor, as QZ_DECLARER_CHAMP provides.
// TChampReference has neither, so it is registered separately.
template <class C>
void enregistrer()
{
    using T = typename C::Traits;
    EnregistrerClasseChamp(
        C::Classe(), [](const std::string& nom, TCustomTable* table) -> TCustomChamp* { return new C(nom, table); },
        T::Types());
}
} // namespace

void InitialiserChamps()
{
    static std::once_flag fait;
    // Later calls do nothing, and concurrent callers wait until the first has finished. If a
    // registration throws, the flag stays unset and the next call starts again from the first
    // class.
    std::call_once(fait, [] {
        enregistrer<TChampBooleen>();
        enregistrer<TChampCardinal>();
        enregistrer<TChampDouble>();
        enregistrer<TChampDuree>();
        enregistrer<TChampInt64>();
        enregistrer<TChampInteger>();
        enregistrer<TChampReal>();
        enregistrer<TChampSingle>();
        enregistrer<TChampString>();
        enregistrer<TChampTDateTime>();
        enregistrer<TChampWideString>();
        enregistrer<TChampInterface>();
        enregistrer<TChampObject>();
        // Reference columns are chosen by the field's class, under no name.
        EnregistrerClasseChamp(TChampReference::Classe(), nullptr, {});
    });
}
