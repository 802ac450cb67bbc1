/*
 * Reads, creates, renames, deletes, counts and ranks the headings that belong to a family. The
 * work leans on the family table's current record: walks start from it, creation moves it, and the
 * checks that must look at another family stack and restore its position. Index 1, family then
 * name, keeps the headings of one family side by side, and both the walk and the rank depend on
 * that. Deletion by number goes through the deletion of the current heading, so the protection of
 * built-in headings is applied in one place.
 */
#include "model/tables/SupSousFamille.h"

#include "model/tables/SupFamille.h"
#include "model/tables/SupRelationFamille.h"
#include "runtime/Comparai.h"

#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

namespace {
namespace sousfamille {

constexpr int32_t Famille = offsetof(TypeSousFamille, Famille);
constexpr int32_t Nom = offsetof(TypeSousFamille, Nom);

// The name fills bytes 4 to 17, its length byte and 13 characters, and the two zero bytes complete
// the 20.
const std::vector<TChampReseau> Champs = {ChampReference(0, SlotFamille, Famille),
                                          ChampTexte(4, 13, Nom), ChampZero(18, 2)};

constexpr const char* Predefinies[] = {"T1", "T2", "T3", "A1", "A2"};

struct Renommage {
    const char* ancien; // in lower case
    const char* nouveau;
};
constexpr Renommage Avant2086[] = {{"oui", "T1"}, {"non", "T2"}};
// The new name follows the order of the entries and not the code in brackets: "FAF (A1)" is
// lowered to "faf (a1)" and becomes T1, not A1.
constexpr Renommage Avant2091[] = {{"faf (a1)", "T1"}, {"activ. 2 (a2)", "T2"}, {"autre (a3)", "T3"}};

// Lowers A to Z only; other bytes, accented letters included, pass unchanged, which is enough for
// the old names listed above.
std::string EnMinuscules(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return r;
}

// The rows; the family must be found; then the renaming of a "CCCA" family's
// headings.
template <std::size_t N>
bool Lire(const void* source, void* destination, int32_t identifiant, const Renommage (*renommages)[N])
{
    auto* s = static_cast<TypeSousFamille*>(destination);
    const auto* reseau = static_cast<const uint8_t*>(source);
    // The stored identifier is turned into a local record number first; 0 means that no family
    // holds it, and the record is then rejected before the destination is written.
    const uint32_t famille = NumeroDeReference(SlotFamille, LireI32(reseau), 0);
    if (famille == 0)
        return false;
    if (!ChampsVersLocal(Champs, reseau, TailleReseauSousFamille, destination, sizeof *s))
        return false;
    // Set after the rows, which also cover this field, so that the number resolved above is the
    // one kept.
    s->Famille = famille;
    s->Identifiant = identifiant;
    // The heading's own name is not enough to rename it: a "oui" in a family with another name
    // stays "oui". The family must therefore be readable before its headings.
    if (renommages && NomFamille(famille) == "CCCA") {
        const std::string nom = EnMinuscules(s->Nom.Texte());
        for (const Renommage& r : *renommages)
            if (nom == r.ancien) {
                s->Nom.Affecter(r.nouveau);
                break;
            }
    }
    return true;
}

bool VersLocalAvant2086(const void* s, void* d, int32_t id, uint8_t)
{
    return Lire(s, d, id, &Avant2086);
}

bool VersLocalAvant2091(const void* s, void* d, int32_t id, uint8_t)
{
    return Lire(s, d, id, &Avant2091);
}

bool VersLocalCourant(const void* s, void* d, int32_t id, uint8_t)
{
    // The size cannot be deduced from a null pointer, so it is given; its value has no effect
    // because no renaming is done.
    return Lire<1>(s, d, id, nullptr);
}

TDefinitionTable Definir()
{
    TDefinitionTable d;
    d.Nom = ".SFM";
    d.Slot = SlotSousFamille;
    d.TailleLocale = sizeof(TypeSousFamille);
    // Family comes first in the key so that one family's headings are contiguous and sorted by
    // name; the same name may exist in two families but not twice in one.
    d.Index = {
        {{{Famille, 4, ComparerCardinaux},
          {Nom, sizeof(TypeChaineCourte<13>), ComparerChainesCourtes}},
         true},
        {{{offsetof(TypeSousFamille, Identifiant), 4, ComparerEntiers32}}, false},
    };
    d.IndexIdentifiant = 2;
    // The bounds go from oldest to newest, as a base before 2.0.86 is also before 2.0.91. A base
    // of 2.0.88 has "activ. 2 (a2)" renamed to T2 but keeps "non".
    d.Dispositions = {
        {true, {2, 0, 86}, TailleReseauSousFamille, VersLocalAvant2086, nullptr, Champs},
        {true, {2, 0, 91}, TailleReseauSousFamille, VersLocalAvant2091, nullptr, Champs},
        {false, {}, TailleReseauSousFamille, VersLocalCourant, nullptr, Champs},
    };
    d.PileUnite = true;
    d.ChampNom = Nom;
    d.CapaciteNom = 13;
    d.CreationsParDefaut = CreerSousFamillesParDefaut;
    return d;
}

bool EstPredefinie(std::string_view nom)
{
    for (const char* p : Predefinies)
        if (nom == p)
            return true;
    return false;
}

} // namespace sousfamille
} // namespace

QZ_DEFINIR_UNITE_TABLE(SousFamille, TypeSousFamille, sousfamille::Definir)
QZ_DEFINIR_NOMS_UNITE_TABLE(SousFamille)

void InitialiserSousFamille()
{
    TableSousFamille().Initialiser();
}

bool EstSousFamilleCFA()
{
    using namespace sousfamille;
    TTableModele& t = TableSousFamille();
    // With the management off nothing is built in, so even T1 can then be deleted. The name test
    // is exact: "t1" does not count.
    if (!GestionCFA() || !t.Existe() || t.NumeroCourant() == 0 || !EstPredefinie(SousFamilleCourant().Nom.Texte()))
        return false;
    TTableModele& f = TableFamille();
    if (!f.Existe())
        return false;
    f.Empiler();
    // EstFamilleCFA looks at the current family, so the heading's family must be made current
    // first; the stack hides this move from the caller.
    const bool cfa = f.AllerA(SousFamilleCourant().Famille) && EstFamilleCFA();
    f.Depiler();
    return cfa;
}

void CreerSousFamillesParDefaut()
{
    TableSousFamille().CreerParDefaut(CM_CREER_SOUS_FAMILLES_PAR_DEFAUT, [] {
        TTableModele& f = TableFamille();
        if (!GestionCFA() || !f.Existe())
            return;
        f.Empiler();
        // The number is copied before the position is restored, because the current family is then
        // another one.
        const uint32_t cfa = ChercherFamilleParLibelle(LibelleFamilleCFA, GenreFamilleMatiere) ? f.NumeroCourant() : 0;
        f.Depiler();
        if (cfa != 0)
            for (const char* nom : sousfamille::Predefinies)
                static_cast<void>(CreerSousFamille(nom, cfa));
    });
}

bool CreerSousFamille(const std::string& texte, uint32_t famille)
{
    TTableModele& t = TableSousFamille();
    TTableModele& f = TableFamille();
    const std::string nom = texte.substr(0, 13);
    // This moves the current family and does not put it back; a caller that needs its own family
    // afterwards must stack it.
    if (!t.Existe() || !f.Existe() || !f.AllerA(famille))
        return false;
    std::vector<uint8_t> requete(TailleReseauSousFamille, 0);
    // The server is given the family's identifier, while the local record below stores its record
    // number.
    PoserI32(requete.data(), f.IdentifiantCourant());
    EcrireChaineCourte(nom, requete.data() + 4, 13);
    return t.Creer(CM_CREER_SOUS_FAMILLE, requete, [&](void*) {
        TypeSousFamille& s = SousFamilleCourant();
        s.Famille = famille;
        s.Nom.Affecter(nom);
    });
}

bool ModifierNomSousFamille(const std::string& texte)
{
    const std::string nom = texte.substr(0, 13);
    uint8_t requete[14];
    EcrireChaineCourte(nom, requete, 13);
    return TableSousFamille().Modifier(CM_MODIFIER_NOM_SOUS_FAMILLE, requete, [&](void* travail) {
        static_cast<TypeSousFamille*>(travail)->Nom.Affecter(nom);
        return true;
    });
}

bool SupprimerSousFamille()
{
    // Tested before the request so that a built-in heading never reaches the server or loses its
    // relations.
    if (EstSousFamilleCFA())
        return false;
    return TableSousFamille().SupprimerCourant(CM_SUPPRIMER_SOUS_FAMILLE, [] {
        ParcourirRelationsFamilleDeSousFamilleCourante([] {
            static_cast<void>(SupprimerRelationFamilleCourante());
            // False keeps the walk going, so that every relation of the heading is handled.
            return false;
        });
    });
}

bool SupprimerSousFamilleNumero(uint32_t numero)
{
    // The answer tells whether the heading existed, not whether it went: a built-in one gives true
    // and stays.
    return TableSousFamille().TraiterNumero(numero, SupprimerSousFamille);
}

void SupprimerSousFamilles(TypeEnsembleTrie& ensemble)
{
    SupprimerTableauParNumero(TableSousFamille(), CM_SUPPRIMER_TABLEAU_SOUS_FAMILLES, ensemble,
                              [](uint32_t numero) { static_cast<void>(SupprimerSousFamilleNumero(numero)); });
}

bool ParcourirSousFamillesDeFamille(const std::function<bool()>& routine)
{
    TTableModele& f = TableFamille();
    if (!f.Existe() || f.NumeroCourant() == 0)
        return false;
    TypeSousFamille cle{};
    cle.Famille = f.NumeroCourant();
    // Only the first field of index 1 is compared, so the empty name in the key does not restrict
    // the walk.
    return TableSousFamille().Parcourir(1, 1, &cle, routine);
}

int32_t NombreSousFamillesFamilleCourante()
{
    int32_t n = 0;
    ParcourirSousFamillesDeFamille([&] {
        ++n;
        return false;
    });
    return n;
}

int32_t NombreSousFamilles(uint32_t famille)
{
    TTableModele& f = TableFamille();
    if (!f.Existe())
        return 0;
    f.Empiler();
    // The count works on the current family, hence the move; an unknown number gives 0 without
    // walking.
    const int32_t n = f.AllerA(famille) ? NombreSousFamillesFamilleCourante() : 0;
    f.Depiler();
    return n;
}

int32_t RangSousFamille(uint32_t numero)
{
    TTableModele& t = TableSousFamille();
    if (!t.Existe())
        return 0;
    t.Empiler();
    int32_t rang = 0;
    if (t.AllerA(numero)) {
        // The rank is a distance in index 1. The heading's position is taken first, then the name
        // in the work record is emptied while its family stays, so the search lands at the start
        // of that family. With the family starting at position 8 and the heading at 10, the rank
        // is 10 - 8 + 1 = 3.
        const auto p1 = static_cast<int32_t>(XiPositionDeNumero(t.Handle(), numero, 1));
        TypeSousFamille& cle = SousFamilleCourant();
        cle.Nom.Affecter("");
        const auto p0 = static_cast<int32_t>(XiChercher(t.Handle(), 1));
        rang = p1 - p0 + 1;
    }
    // Also needed because the work record now holds the emptied key instead of the caller's
    // heading.
    t.Depiler();
    return rang;
}
