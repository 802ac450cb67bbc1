/*
 * Supplies the stream and text forms of TypeIdent for its array, parameter and column, and
 * instantiates the three templates built on them. InitialiserIdent then registers the classes,
 * after which they can be found by class name or by the type name "TypeIdent".
 */
#include "dataclient/Ident.h"

#include "runtime/ArrayTemplateImpl.h"
#include "runtime/GestionnaireNomsDeClasse.h"
#include "runtime/SysUtils.h"
#include "runtime/TracerModule.h"

void TMethodesIdent::Ecrire(const Element& e, IFormatter& f, const TCustomFormatSerialisation*)
{
    f.EcrireCardinal(e);
}

TMethodesIdent::Element TMethodesIdent::Lire(IFormatter& f, const TCustomFormatSerialisation*)
{
    uint32_t v = 0;
    // A truncated array stops here with an exception; otherwise the missing element would come out
    // as 0, which is the empty identifier.
    if (f.LireCardinal(v) < 4 || f.GetLectureIncomplete())
        throw EReadError("Flux de tableau incorrect : fin de flux inattendue");
    return v;
}

void TMethodesParametreIdent::Ecrire(const Valeur& v, IFormatter& f, const TCustomFormatSerialisation*)
{
    f.EcrireCardinal(v);
}

void TMethodesParametreIdent::Lire(IFormatter& f, const TCustomFormatSerialisation*, Valeur& v)
{
    f.LireCardinal(v);
}

std::string TMethodesParametreIdent::Tracer(const Valeur& v, TCustomTraceur& t)
{
    // The text needs a named local because its address is passed to the trace call.
    const std::string s = std::to_string(v);
    return TracerValeurParametre(t, "Ident", &s);
}

const std::vector<std::string>& TTraitsChampIdent::Types()
{
    static const std::vector<std::string> types{"TypeIdent"};
    return types;
}

std::string TTraitsChampIdent::Texte(const TypeIdent& v) { return std::to_string(v); }

// Explicit instantiation emits the template's member definitions in this unit.
template class TChampTemplate<TTraitsChampIdent>;
QZ_DEFINIR_CLASSE_ABSTRAITE(TChampIdent, TCustomChamp)

template class TArrayTemplate<TMethodesIdent>;
QZ_DEFINIR_CLASSE(TArrayOfIdent, TCustomArray)
template class TParametreTemplate<TMethodesParametreIdent>;
QZ_DEFINIR_CLASSE(TParametreIdent, TCustomParametre)

void InitialiserIdent()
{
    TracerModule("Initialisation du module Ident.");
    // This must be the same string as in TTraitsChampIdent::Types(), so that parameter and column
    // stand for one type.
    TCustomParametre::EnregistrerPourType(TParametreIdent::Classe(), "TypeIdent");
    TGestionnaireNomsDeClasse::EnregistrerClasse(TParametreIdent::Classe());
    TGestionnaireNomsDeClasse::EnregistrerClasse(TArrayOfIdent::Classe());
    // The flag limits the column registration to the first call; the registrations above run again
    // each time.
    static bool colonne = false;
    if (!colonne) {
        colonne = true;
        EnregistrerClasseChamp(
            TChampIdent::Classe(),
            [](const std::string& nom, TCustomTable* table) -> TCustomChamp* { return new TChampIdent(nom, table); },
            TTraitsChampIdent::Types());
    }
}
