/*
 * Describes the course type table to the generic frame, creates types and looks them up by name or
 * record number. Name searches go through ChercherNom, which uses the shared work record and moves
 * the current position, whereas LireType copies a record into the caller's variable. Built-in
 * types are recognised by their stored names, and their display texts are fetched separately by
 * key. TrouverOuCreerTypologieCours chains the search and the creation.
 */
#include "model/tables/SupTypologieCours.h"

#include "localisation/Traduction.h"
#include "model/settings/SupJoursOuvres.h"
#include "runtime/Collation.h"
#include "runtime/Comparai.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace {
namespace typologiecours {

constexpr const char* Predefinies[] = {"Aucun", "Cours", "TD", "TP", "Option"};
// Paired with Predefinies by position, so both arrays must keep the same length and order; "TD"
// and "TP" share kind 2.
constexpr uint8_t GenresPredefinis[] = {0, 1, 2, 2, 3};

constexpr int32_t Nom = offsetof(TypeTypologieCours, Nom);

const std::vector<TChampReseau> ChampsAvant2012 = {ChampTexte(0, 13, Nom)};
const std::vector<TChampReseau> ChampsAvant4099 = {ChampTexte(0, 13, Nom), ChampZero(14, 2),
                                                   ChampEntier(16, 4, offsetof(TypeTypologieCours, Couleur))};
const std::vector<TChampReseau> ChampsCourants = {
    ChampTexte(0, 13, Nom),
    ChampZero(14, 2),
    ChampEntier(16, 4, offsetof(TypeTypologieCours, Couleur)),
    ChampEntier(20, 4, offsetof(TypeTypologieCours, Duree)),
    ChampOctet(24, offsetof(TypeTypologieCours, Genre)),
    ChampZero(25, 3),
};

// An older layout: what it does not carry takes the defaults, then its rows.
bool VersLocalAncien(const std::vector<TChampReseau>& champs, int32_t taille, const void* source,
                     void* destination, int32_t identifiant)
{
    auto* t = static_cast<TypeTypologieCours*>(destination);
    // Defaults go in before the conversion so that a field the layout does carry replaces its
    // default: the 20-byte layout overwrites the colour, the 14-byte one keeps it.
    t->Couleur = CouleurTypologieCoursDefaut;
    t->Duree = static_cast<int32_t>(PlacesParHeure);
    t->Genre = 1;
    if (!ChampsVersLocal(champs, static_cast<const uint8_t*>(source), taille, destination, sizeof *t))
        return false;
    t->Identifiant = identifiant;
    return true;
}

bool VersLocalAvant2012(const void* source, void* destination, int32_t identifiant, uint8_t)
{
    if (!VersLocalAncien(ChampsAvant2012, 14, source, destination, identifiant))
        return false;
    auto* t = static_cast<TypeTypologieCours*>(destination);
    if (t->Nom.Texte().empty())
        t->Nom.Affecter("Cours");
    return true;
}

bool VersLocalAvant4099(const void* source, void* destination, int32_t identifiant, uint8_t)
{
    return VersLocalAncien(ChampsAvant4099, 20, source, destination, identifiant);
}

TDefinitionTable Definir()
{
    TDefinitionTable d;
    d.Nom = ".TYP";
    d.Slot = SlotTypologieCours;
    d.TailleLocale = sizeof(TypeTypologieCours);
    // The name index is number 1, the one ChercherNom searches, and the identifier index is number
    // 2.
    d.Index = {
        {{{Nom, sizeof(TypeChaineCourte<13>), ComparerChainesCourtes}}, true},
        {{{offsetof(TypeTypologieCours, Identifiant), 4, ComparerEntiers32}}, false},
    };
    d.IndexIdentifiant = 2;
    d.Dispositions = {
        {true, {2, 0, 12}, 14, VersLocalAvant2012, nullptr, ChampsAvant2012},
        {true, {4, 0, 99}, 20, VersLocalAvant4099, nullptr, ChampsAvant4099},
        {false, {}, TailleReseauTypologieCours, nullptr, nullptr, ChampsCourants},
    };
    d.PileUnite = true;
    d.ChampNom = Nom;
    d.CapaciteNom = 13;
    d.CreationsParDefaut = CreerTypologiesCoursParDefaut;
    return d;
}

bool EstPredefini(std::string_view nom)
{
    // This comparison is exact, unlike the name index: "cours" is not built in here, although the
    // index treats it as equal to "Cours".
    for (const char* p : Predefinies)
        if (nom == p)
            return true;
    return false;
}

bool ChercherNom(const char* nom)
{
    TTableModele& t = TableTypologieCours();
    if (!t.Existe())
        return false;
    // Placing the key overwrites the name in the work record, so a failed search must reload the
    // record that was current.
    const uint32_t avant = t.NumeroCourant();
    TypologieCoursCourant().Nom.Affecter(nom);
    XiChercher(t.Handle(), 1);
    if (XiStatut() == 1)
        return true;
    t.AllerA(avant);
    return false;
}

bool LireType(uint32_t numero, TypeTypologieCours& r)
{
    TTableModele& t = TableTypologieCours();
    // Zero is rejected before the read, which lets callers pass on the result of a failed search
    // directly.
    return t.Existe() && numero != 0 && XiLire(t.Handle(), numero, &r);
}

} // namespace typologiecours
} // namespace

QZ_DEFINIR_UNITE_TABLE(TypologieCours, TypeTypologieCours, typologiecours::Definir)
QZ_DEFINIR_NOMS_UNITE_TABLE(TypologieCours)

void InitialiserTypologieCours()
{
    TableTypologieCours().Initialiser();
    TypeTypologieCours& t = TypologieCoursCourant();
    t.Couleur = CouleurTypologieCoursDefaut;
    t.Duree = static_cast<int32_t>(PlacesParHeure);
    // A new type starts at kind 0 and CreerTypologieCours then sets the real one; records read
    // from older layouts start at kind 1 instead.
    t.Genre = 0;
}

bool CreerTypologieCours(const std::string& texte, uint8_t genre)
{
    using namespace typologiecours;
    TTableModele& t = TableTypologieCours();
    const std::string nom = texte.substr(0, 13);
    if (nom.empty() || !t.Existe())
        return false;
    // The count lets the built-in "Cours" through where the display text is the same word: it is
    // created second, when the table holds only "Aucun". From two types on, that text is refused.
    if (t.Nombre() > 1 && collation::equal(nom, TexteTypologieCoursParDefaut()))
        return false;
    // The buffer has the shape of a local record, so offsets come from the structure; identifier,
    // colour and duration stay 0 in the request.
    uint8_t requete[sizeof(TypeTypologieCours)] = {};
    EcrireChaineCourte(nom, requete + Nom, 13);
    requete[offsetof(TypeTypologieCours, Genre)] = genre;
    // Read before the creation starts, because finding "Aucun" writes a key into the work record
    // that the callback fills. Built-in types skip the lookup and keep the default duration.
    const int32_t dureeAucun = EstPredefini(nom) ? 0 : DureeTypologieCoursAucun();
    return t.Creer(CM_CREER_TYPOLOGIE_COURS, requete, [&](void*) {
        InitialiserTypologieCours();
        TypeTypologieCours& r = TypologieCoursCourant();
        r.Nom.Affecter(nom);
        r.Genre = genre;
        if (!EstPredefini(nom))
            r.Duree = dureeAucun;
    });
}

void CreerTypologiesCoursParDefaut()
{
    using namespace typologiecours;
    TableTypologieCours().CreerParDefaut(CM_CREER_TYPOLOGIES_COURS_PAR_DEFAUT, [] {
        // The array order matters: "Aucun" must exist before "Cours" is tried, and "Cours" must
        // come while the table holds fewer than two types.
        for (std::size_t i = 0; i < std::size(Predefinies); ++i)
            static_cast<void>(CreerTypologieCours(Predefinies[i], GenresPredefinis[i]));
    });
}

bool EstTypologieCoursPredefinie()
{
    TTableModele& t = TableTypologieCours();
    // Without a current record, the work record's name may be no more than a leftover, so the
    // record number is tested first.
    return t.Existe() && t.NumeroCourant() != 0 && typologiecours::EstPredefini(TypologieCoursCourant().Nom.Texte());
}

bool ChercherTypologieAucun()
{
    return typologiecours::ChercherNom("Aucun");
}

bool ChercherTypologieNommeeCours()
{
    return typologiecours::ChercherNom("Cours");
}

uint32_t TypologieCoursAucun()
{
    TTableModele& t = TableTypologieCours();
    if (!t.Existe())
        return 0;
    t.Empiler();
    // The number is taken before unstacking, which brings back the caller's record.
    const uint32_t n = ChercherTypologieAucun() ? t.NumeroCourant() : 0;
    t.Depiler();
    return n;
}

int32_t DureeTypologieCoursAucun()
{
    TypeTypologieCours r{};
    // When "Aucun" is missing the record number is 0, LireType fails and the duration falls back
    // to 0.
    return typologiecours::LireType(TypologieCoursAucun(), r) ? r.Duree : 0;
}

uint8_t GenreTypologieCours(uint32_t numero)
{
    TypeTypologieCours r{};
    return typologiecours::LireType(numero, r) ? r.Genre : uint8_t{1};
}

void NomTypologieCours(uint32_t numero, std::string& nom)
{
    TypeTypologieCours r{};
    if (typologiecours::LireType(numero, r))
        nom = r.Nom.Texte();
}

std::string TexteTypologieCoursParDefaut()
{
    return TexteCle("SupAffTypologieCoursParDefaut");
}

std::string TexteTypologieCoursTD()
{
    return TexteCle("SupTypologieCoursTD");
}

std::string TexteTypologieCoursTP()
{
    return TexteCle("SupTypologieCoursTP");
}

std::string TexteTypologieCoursOption()
{
    return TexteCle("SupTypologieCoursOption");
}

std::string TexteTypologieCoursAucun()
{
    return TexteCle("SupConstAucun1");
}

uint32_t TrouverOuCreerTypologieCours(const std::string& nom, bool& cree)
{
    // Cleared first so that each early return, whether the type was found or refused, reports that
    // nothing was created.
    cree = false;
    TTableModele& t = TableTypologieCours();
    if (!t.Existe())
        return 0;
    if (typologiecours::ChercherNom(nom.c_str()))
        return t.NumeroCourant();
    if (!CreerTypologieCours(nom, GenreTypologieCoursCreeeParNom))
        return 0;
    cree = true;
    // A successful creation leaves the new type current, so its number is read without a second
    // search.
    return t.NumeroCourant();
}
