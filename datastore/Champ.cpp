#include "datastore/Champ.h"

#include "datastore/Table.h"
#include "runtime/SysUtils.h"
#include "runtime/Trace.h"

#include <algorithm>
#include <map>
#include <pugixml.hpp>

QZ_DEFINIR_CLASSE_ABSTRAITE(TCustomChamp, TObjetAbonnant)
QZ_DEFINIR_CLASSE(TChampPublie, TProprietePubliee)

TCustomChamp::TCustomChamp(const std::string& nom, TCustomTable* table) : Nom(nom), Table(table)
{
    Numero = table ? table->NombreChamps() : 0;
    EventId = table && table->EstTransitoire() ? -2 : NouvelEventId();
}

TCustomChamp::TCustomChamp(const TCustomChamp& source, TCustomTable* tableDestination)
    : TObjetAbonnant(), Nom(source.Nom), Table(tableDestination), Numero(source.Numero), EventId(0)
{
}

TCustomChamp::~TCustomChamp() = default;

pugi::xml_node TCustomChamp::EcrireXML(pugi::xml_node parent, uint8_t mode)
{
    pugi::xml_node e = parent.append_child("champ");
    e.append_attribute("nom").set_value(Nom.c_str());
    if (mode != MX_Donnees)
        e.append_attribute("type").set_value(NomType().c_str());
    return e;
}

// ---------------------------------------------------------------------------
// Registry

namespace {
struct Registre {
    // Sorted by name, case ignored.
    std::vector<TypeNomTypeEtClasseChamp> noms;
    std::map<const TClasse*, TFabriqueChamp> fabriques;
};
Registre& registre()
{
    static Registre r;
    return r;
}
} // namespace

void EnregistrerClasseChamp(const TClasse* classe, TFabriqueChamp fabrique, const std::vector<std::string>& types)
{
    Registre& r = registre();
    if (classe && fabrique && !r.fabriques.count(classe))
        r.fabriques[classe] = fabrique;
    for (const std::string& t : types) {
        const std::string nom = UpperCase(t);
        auto it = std::lower_bound(r.noms.begin(), r.noms.end(), nom,
                                   [](const TypeNomTypeEtClasseChamp& e, const std::string& n) {
                                       return CompareText(e.Nom, n) < 0;
                                   });
        if (it != r.noms.end() && CompareText(it->Nom, nom) == 0)
            continue; // the first class keeps the name
        r.noms.insert(it, TypeNomTypeEtClasseChamp{nom, classe});
    }
}

const TClasse* ClasseChampDuType(const std::string& nomType)
{
    const Registre& r = registre();
    auto it = std::lower_bound(r.noms.begin(), r.noms.end(), nomType,
                               [](const TypeNomTypeEtClasseChamp& e, const std::string& n) {
                                   return CompareText(e.Nom, n) < 0;
                               });
    return it != r.noms.end() && CompareText(it->Nom, nomType) == 0 ? it->Classe : nullptr;
}

TCustomChamp* CreerChampDeClasse(const TClasse* classe, const std::string& nom, TCustomTable* table)
{
    const Registre& r = registre();
    auto it = r.fabriques.find(classe);
    return it == r.fabriques.end() ? nullptr : it->second(nom, table);
}

std::vector<TypeNomTypeEtClasseChamp> ClassesChampEnregistrees()
{
    return registre().noms;
}

// ---------------------------------------------------------------------------
// TChampPublie

void TChampPublie::Initialiser(const TClasse* proprietaire, const std::string& libelle,
                               const std::string& nomDuType, TTypeKind type, const TClasse* classe, bool stocke)
{
    TProprietePubliee::Initialiser(proprietaire, libelle, nomDuType, type, classe, stocke);
    ReferenceIndexee = true;
    ReferenceNulle = true;
    RegleSuppressionReference = RSR_ValeurParDefaut;
}

std::string TChampPublie::TracerAttributs(TCustomTraceur& traceur)
{
    std::string t = TProprietePubliee::TracerAttributs(traceur);
    t += traceur.TracerValeur("ReferenceIndexee", ReferenceIndexee ? "-1" : "0");
    t += traceur.TracerValeur("ReferenceNulle", ReferenceNulle ? "-1" : "0");
    t += traceur.TracerValeur("RegleSuppressionReference",
                              TChaineType::TexteRegleSuppressionReference(RegleSuppressionReference));
    return t;
}
