/*
 * Defines the table of curricula and the operations on its current record, and supplies the
 * label-and-code functions that another table of TypeLibelleCode records can share. Definir
 * completes the definition built by DefinitionLibelleCode; creation and text changes test the
 * rights, then go through the TTableModele they are given. Apart from creation and calls by
 * number, the operations need a record selected beforehand, number 0 meaning none. Deletion hands
 * over the cleaning of related tables along with the request.
 */
#include "model/tables/SupCursus.h"

#include "model/tables/SupApportMatiere.h"
#include "model/settings/SupDroits.h"
#include "model/tables/SupModule.h"
#include "model/tables/SupRelationCursusModule.h"
#include "model/tables/SupFamille.h"
#include "model/tables/SupRelationFamille.h"
#include "model/tables/SupRessource.h"
#include "model/frame/ChangementModele.h"
#include "runtime/Comparai.h"

#include <cstddef>

namespace {
namespace cursus {

// Offsets in the local record, shared by the network field lists and the index segments so that
// both follow the struct.
constexpr int32_t Libelle = offsetof(TypeLibelleCode, Libelle);
constexpr int32_t Code = offsetof(TypeLibelleCode, Code);
constexpr int32_t Present = offsetof(TypeLibelleCode, Present);

// Each entry gives network offset, capacity and local offset. A string[30] takes 31 bytes with its
// length byte, so the code starts at 31, and 31 + 21 makes the 52 bytes of the current layout.
const std::vector<TChampReseau> ChampsAvant4099 = {ChampTexte(0, 30, Libelle)};
const std::vector<TChampReseau> ChampsCourants = {ChampTexte(0, 30, Libelle),
                                                  ChampTexte(31, 20, Code)};

// The field lists cover only the texts, so the identifier, received as a separate argument, and
// the mark are set once the conversion has succeeded.
bool VersLocal(const std::vector<TChampReseau>& champs, int32_t taille, const void* source, void* destination,
               int32_t identifiant)
{
    if (!ChampsVersLocal(champs, static_cast<const uint8_t*>(source), taille, destination, sizeof(TypeLibelleCode)))
        return false;
    auto* r = static_cast<TypeLibelleCode*>(destination);
    r->Identifiant = identifiant;
    r->Present = 1;
    return true;
}

bool VersLocalAvant4099(const void* source, void* destination, int32_t identifiant, uint8_t)
{
    return VersLocal(ChampsAvant4099, TailleReseauCursusAvant4099, source, destination, identifiant);
}

bool VersLocalCourant(const void* source, void* destination, int32_t identifiant, uint8_t)
{
    return VersLocal(ChampsCourants, TailleReseauLibelleCode, source, destination, identifiant);
}

TDefinitionTable Definir()
{
    TDefinitionTable d = DefinitionLibelleCode(".CUR", SlotCursus, true);
    d.PileUnite = true;
    d.CreationsParDefaut = CreerCursusParDefaut;
    return d;
}

// Written without comparing: the indexes decide.
template <std::size_t N>
bool ModifierChampLibelleCode(TTableModele& t, uint32_t code, TypeChaineCourte<N> TypeLibelleCode::*champ,
                   const std::string& texte)
{
    if (!t.Existe() || t.NumeroCourant() == 0 || !DroitModifierCursus())
        return false;
    return ModifierChamp(t, code, champ, texte);
}

} // namespace cursus
} // namespace

// The caller may complete the returned definition, as Definir does with the position stack and the
// default creation.
TDefinitionTable DefinitionLibelleCode(const char* nom, int32_t slot, bool avant4099)
{
    using namespace cursus;
    TDefinitionTable d;
    d.Nom = nom;
    d.Slot = slot;
    d.TailleLocale = sizeof(TypeLibelleCode);
    const TSegmentIndex libelle{Libelle, sizeof(TypeChaineCourte<30>), ComparerChainesCourtes};
    const TSegmentIndex code{Code, sizeof(TypeChaineCourte<20>), ComparerChainesCourtes};
    // The order counts, because indexes are numbered from 1 and IndexIdentifiant designates the
    // second entry. Uniqueness bears on the pair: one label may appear with two different codes,
    // but not twice with the same code.
    d.Index = {
        {{libelle, code}, true},
        {{{offsetof(TypeLibelleCode, Identifiant), 4, ComparerEntiers32}}, false},
        {{code, libelle}, true},
        {{{Present, 1, ComparerOctetsInverse}, libelle}, false},
    };
    d.IndexIdentifiant = 2;
    if (avant4099)
        d.Dispositions.push_back(
            {true, {4, 0, 99}, TailleReseauCursusAvant4099, VersLocalAvant4099, nullptr, ChampsAvant4099});
    d.Dispositions.push_back(
        {false, {}, TailleReseauLibelleCode, VersLocalCourant, nullptr, ChampsCourants});
    d.ChampNom = Libelle;
    d.CapaciteNom = 30;
    return d;
}

bool CreerLibelleCode(TTableModele& t, uint32_t code, const std::string& libelle, const std::string& codeTexte)
{
    // Both texts are cut before use so that the request and the local record hold the same values:
    // a 35-byte label keeps its first 30 bytes in both.
    const std::string l = libelle.substr(0, 30);
    const std::string c = codeTexte.substr(0, 20);
    if (!t.Existe() || !DroitCreerCursus())
        return false;
    uint8_t requete[TailleReseauLibelleCode];
    // These offsets and capacities must match ChampsCourants, which reads the same layout.
    EcrireChaineCourte(l, requete, 30);
    EcrireChaineCourte(c, requete + 31, 20);
    // The lambda refers to the cut texts by reference, so it is valid only during this call.
    return t.Creer(code, requete, [&](void* travail) {
        auto* r = static_cast<TypeLibelleCode*>(travail);
        r->Libelle.Affecter(l);
        r->Code.Affecter(c);
        r->Present = 1;
    });
}

// The member pointer selects the field and, through N, its capacity of 30; the code variant below
// gets 20 the same way.
bool ModifierLibelleLibelleCode(TTableModele& t, uint32_t code, const std::string& libelle)
{
    return cursus::ModifierChampLibelleCode(t, code, &TypeLibelleCode::Libelle, libelle);
}

bool ModifierCodeLibelleCode(TTableModele& t, uint32_t code, const std::string& codeTexte)
{
    return cursus::ModifierChampLibelleCode(t, code, &TypeLibelleCode::Code, codeTexte);
}

QZ_DEFINIR_UNITE_TABLE(Cursus, TypeCursus, cursus::Definir)
QZ_DEFINIR_NOMS_UNITE_TABLE(Cursus)

void InitialiserCursus()
{
    TableCursus().Initialiser();
}

bool CreerCursus(const std::string& libelle, const std::string& code)
{
    return CreerLibelleCode(TableCursus(), CM_CREER_CURSUS, libelle, code);
}

void CreerCursusParDefaut()
{
    TableCursus().CreerParDefaut(CM_CREER_CURSUS_PAR_DEFAUT, {});
}

bool ModifierLibelleCursus(const std::string& libelle)
{
    return ModifierLibelleLibelleCode(TableCursus(), CM_MODIFIER_LIBELLE_CURSUS, libelle);
}

bool ModifierCodeCursus(const std::string& code)
{
    return ModifierCodeLibelleCode(TableCursus(), CM_MODIFIER_CODE_CURSUS, code);
}

bool SupprimerCursus()
{
    TTableModele& t = TableCursus();
    if (!t.Existe() || t.NumeroCourant() == 0 || CursusAvecDiplomes() || !DroitSupprimerCursus())
        return false;
    // Copied by value into the lambda, so the cleaning does not depend on where the table is
    // positioned by then.
    const uint32_t numero = t.NumeroCourant();
    return t.SupprimerCourant(CM_SUPPRIMER_CURSUS, [numero] {
        // The kind goes with the number because contributions belong to modules as well as
        // curricula, and a number alone would not tell them apart. The result is dropped, so it
        // does not stop the steps that follow.
        static_cast<void>(SupprimerApportsMatiereElement(numero, GenreApportCursus));
        SupprimerRelationsCursusModuleDeCursus(numero);
        SupprimerRelationsFamilleDeElement(numero, GenreFamilleCursus);
    });
}

bool SupprimerCursusNumero(uint32_t numero)
{
    return TableCursus().TraiterNumero(numero, SupprimerCursus);
}

void SupprimerCursusEnsemble(const TypeEnsembleTrie& ensemble)
{
    // The set is read from 1 to Nombre inclusive. A refused deletion, such as that of a curriculum
    // followed by a diploma, does not stop the next ones.
    for (int32_t i = 1; i <= ensemble.Nombre; ++i)
        static_cast<void>(SupprimerCursusNumero(ensemble[i]));
}

bool CursusAvecDiplomes()
{
    TTableModele& t = TableCursus();
    // The callback accepts the first diploma it is given, so the walk's result tells whether there
    // is one.
    return t.Existe() && t.NumeroCourant() != 0 && ParcourirDiplomesDuCursus([] { return true; });
}

int32_t DureeApportsCursus()
{
    TTableModele& t = TableCursus();
    if (!t.Existe() || t.NumeroCourant() == 0)
        return 0;
    int32_t duree = 0;
    // Returning false lets the walk continue, so that each contribution is added to the total.
    auto ajouter = [&duree](const TApportMatiere& a) {
        duree += a.Duree;
        return false;
    };
    ParcourirApportsMatiereElement(GenreApportCursus, t.NumeroCourant(), ajouter);
    // With own contributions of 10 and 20 and two modules worth 5 and 7, the total goes from 30 to
    // 42.
    ParcourirRelationsCursusModuleDuCursusCourant([&] {
        ParcourirApportsMatiereElement(GenreApportModule, RelationCursusModuleCourant().Module, ajouter);
        return false;
    });
    return duree;
}

void ExtraireCursusCourant(bool extrait)
{
    ExtraireLibelleCodeCourant(TableCursus(), extrait);
}

void ExtraireLibelleCodeCourant(TTableModele& table, bool extrait)
{
    if (!table.Existe() || table.NumeroCourant() == 0)
        return;
    auto& r = *static_cast<TypeLibelleCode*>(table.Travail());
    // Any nonzero mark counts as set; a mark already in the requested state ends here, without a
    // rewrite.
    if ((r.Present != 0) == extrait)
        return;
    r.Present = extrait ? 1 : 0;
    XiModifier(table.Handle());
}
