/*
 * Keeps a tree of settings for the published pages, where each node is a record naming its parent
 * by number and 0 stands for the root. The Definir functions write defaults through
 * DefinirParametrePublication, which creates a missing node, refreshes an unmodified one and
 * leaves alone one whose Modifie is set. A local default run clears the usage marks, writes the
 * whole tree, then deletes the nodes left without a mark. Reading and modifying go through
 * Trouver, which matches kind, parent, name and index. Searches overwrite the work record, so a
 * guard object restores the position around them.
 */
#include "model/tables/SupPublicationSurInternet.h"

#include "localisation/Traduction.h"
#include "model/frame/ServicesModele.h"
#include "model/EtatBase.h"
#include "model/settings/SupParametre.h"
#include "runtime/Comparai.h"
#include "runtime/ConversionChaine.h"
#include "runtime/Octets.h"

#include <cstddef>
#include <cstdio>
#include <vector>

namespace {
namespace publicationsurinternet {

using TypePSI = TypePublicationSurInternet;

constexpr int32_t Numero = offsetof(TypePSI, Numero);
constexpr int32_t Parent = offsetof(TypePSI, Parent);
constexpr int32_t Nom = offsetof(TypePSI, Nom);
constexpr int32_t Indice = offsetof(TypePSI, Indice);

// Each entry pairs a network offset with a local one. A text takes its length byte plus its
// maximum: the name fills 8 to 38, byte 39 is a gap, and the index starts at 40. The value takes
// 44 to 299 and the default value 300 to 555, which puts the three single bytes at 556 to 558.
const std::vector<TChampReseau> Champs = {
    ChampCardinal(0, 4, Numero),
    ChampCardinal(4, 4, Parent),
    ChampTexte(8, 30, Nom),
    ChampCardinal(40, 4, Indice),
    ChampTexte(44, 255, offsetof(TypePSI, Valeur)),
    ChampTexte(300, 255, offsetof(TypePSI, ValeurDefaut)),
    ChampOctet(556, offsetof(TypePSI, Genre)),
    ChampOctet(557, offsetof(TypePSI, Publie)),
    ChampOctet(558, offsetof(TypePSI, Modifie)),
};

// Returned by reference, so callers raise, increment or decrement the shared counter in
// DerniersIdentifiants itself.
uint32_t& DernierNumero()
{
    return DerniersIdentifiants[IndiceDernierePublication];
}

// The counter is raised but not lowered: with 12 as the last number, reading node 9 leaves 12 and
// reading node 15 makes it 15. CreerPublicationSurInternet relies on this to hand out numbers
// above those already read.
void Relever(uint32_t numero)
{
    if (DernierNumero() < numero)
        DernierNumero() = numero;
}

// The usage marks of the last exclusive-mode run of the defaults, by node
// number (they grow with the numbers).
std::vector<bool>& Marques()
{
    static std::vector<bool> m;
    return m;
}

// Grows the vector up to the number marked: marking 40 when it has 10 entries gives 41 entries,
// the new ones false except the last.
void Marquer(uint32_t numero)
{
    std::vector<bool>& m = Marques();
    if (numero >= m.size())
        m.resize(static_cast<size_t>(numero) + 1, false);
    m[numero] = true;
}

// A number past the end of the vector counts as unmarked, so nodes that no run has touched need no
// entry.
bool Marque(uint32_t numero)
{
    const std::vector<bool>& m = Marques();
    return numero < m.size() && m[numero];
}

// On failure the table stays where the search stopped.
bool SelectionPSI(TTableModele& table, int32_t identifiant)
{
    if (!table.Existe())
        return false;
    // The identifier is written over the first four bytes of the work record, so Identifiant has
    // to remain the first field for the search on index 2 to see it.
    PoserI32(table.Travail(), identifiant);
    XiChercher(table.Handle(), 2);
    return XiStatut() == 1;
}

TDefinitionTable Definir()
{
    TDefinitionTable d;
    d.Nom = ".PSI";
    d.Slot = SlotPublicationSurInternet;
    d.TailleLocale = sizeof(TypePSI);
    const TSegmentIndex nom{Nom, sizeof(TypeChaineCourte<30>), ComparerChainesCourtes};
    const TSegmentIndex parent{Parent, 4, ComparerCardinaux};
    // Searches name these indexes by position, counted from 1: 1 is the node number, 2 the
    // identifier, 3 the full key (parent, name, index), 4 the parent, 5 the parent and name.
    // Inserting one in the middle would break the calls to XiChercher, which pass the number
    // directly.
    d.Index = {
        {{{Numero, 4, ComparerCardinaux}}, true},
        {{{offsetof(TypePSI, Identifiant), 4, ComparerEntiers32}}, false},
        {{parent, nom, {Indice, 4, ComparerCardinaux}}, true},
        {{parent}, false},
        {{parent, nom}, false},
    };
    d.IndexIdentifiant = 2;
    d.Dispositions = {{false, {}, TailleReseauPublicationSurInternet, nullptr, nullptr, Champs}};
    d.PileUnite = true;
    // Every node read raises the last number: those of the base and those
    // the server pushes.
    d.ApresLecture = [](const uint8_t*, void* local) {
        Relever(static_cast<TypePSI*>(local)->Numero);
    };
    // A change of kind 2 leaves the counter as it is; the other kinds may carry a number higher
    // than the last one known here.
    d.ApresModification = [](const uint8_t*, void* local, uint8_t genre) {
        if (genre != 2)
            Relever(static_cast<TypePSI*>(local)->Numero);
    };
    d.CreationsParDefaut = [] { static_cast<void>(CreerPublicationsSurInternetParDefaut()); };
    d.SelectionParIdentifiant = SelectionPSI;
    return d;
}

// Cuts to n bytes: a name of 35 characters with n at 30 keeps its first 30. Names are cut before
// they are searched, so that the text compared is the one that was stored.
std::string Couper(const std::string& texte, size_t n)
{
    return texte.size() > n ? texte.substr(0, n) : texte;
}

// Makes current the node of that key and kind (see the header); false
// otherwise. `cleTenue` tells whether a node holds the key (parent, name,
// index) under the index's comparison.
bool Trouver(uint8_t genre, uint32_t parent, const std::string& nom, uint32_t indice, bool* cleTenue = nullptr)
{
    TTableModele& t = TablePublicationSurInternet();
    if (cleTenue)
        *cleTenue = false;
    if (!t.Existe())
        return false;
    TypePSI& w = PublicationSurInternetCourant();
    // With an empty name and index 0, the parent number itself designates the node wanted. It is
    // searched by number, and the result then depends on its kind alone.
    if (nom.empty() && indice == 0) {
        w.Numero = parent;
        XiChercher(t.Handle(), 1);
        if (XiStatut() == 1)
            return w.Genre == genre;
        // No node has that number, so the full key with an empty name is tried just to fill
        // cleTenue; the answer stays false even if a node holds it.
        w.Parent = parent;
        w.Nom.Affecter("");
        w.Indice = 0;
        XiChercher(t.Handle(), 3);
        if (cleTenue)
            *cleTenue = XiStatut() == 1;
        return false;
    }
    w.Parent = parent;
    w.Nom.Affecter(nom);
    w.Indice = indice;
    // On a miss the work record still contains the search key, not a node, which is why the
    // callers hold a TPositionGardee.
    XiChercher(t.Handle(), 3);
    if (XiStatut() != 1)
        return false;
    if (cleTenue)
        *cleTenue = true;
    // The index compares names without regard to case, so a hit on "salle" may have loaded
    // "Salle". The exact comparison rejects it, as it does a node of another kind, while cleTenue
    // tells the caller that the unique key is already taken.
    return w.Parent == parent && w.Nom.Texte() == nom && w.Indice == indice && w.Genre == genre;
}

// Pushes the table position when built and pops it when destroyed, so an early return restores it
// too. A copy would pop a second time for one push, hence the deleted copy operations.
class TPositionGardee {
public:
    TPositionGardee() { EmpilerPublicationSurInternet(); }
    ~TPositionGardee() { DepilerPublicationSurInternet(); }
    TPositionGardee(const TPositionGardee&) = delete;
    TPositionGardee& operator=(const TPositionGardee&) = delete;
};

// ---- The default tree ---------------------------------------------------------

// A colour given as #RRGGBB, as the Windows colour 0x00BBGGRR.
int32_t RVB(uint32_t rrggbb)
{
    // Swaps the outer bytes and keeps the middle one: 0x631F03 becomes 0x00031F63.
    // CouleurEnChaineHTML makes the opposite swap when the colour is stored as text.
    return static_cast<int32_t>(((rrggbb & 0xFF) << 16) | (rrggbb & 0xFF00) | ((rrggbb >> 16) & 0xFF));
}

constexpr bool P = true;  // published
constexpr bool NP = false; // unpublished

// A group of the tree being written, and the writers of its children.
struct Groupe {
    // Number of the group's node, passed as the parent of what the methods below write; 0 for the
    // root.
    uint32_t n;

    // Writes the node first, then returns a group carrying its number, so children can only be
    // written once their parent exists. Here the index comes before the published flag.
    Groupe G(const char* nom, uint32_t indice = 0, bool pub = P) const
    {
        return {DefinirNoeudPublication(n, nom, indice, pub)};
    }
    // The published flag comes before the index, the reverse of G. Both convert implicitly between
    // bool and integer, so swapped arguments would compile and write another node.
    void I(const char* nom, int32_t v, bool pub = P, uint32_t indice = 0) const
    {
        DefinirEntierPublication(n, nom, indice, pub, v);
    }
    void B(const char* nom, bool v, bool pub = P) const { DefinirBooleenPublication(n, nom, 0, pub, v); }
    void T(const char* nom, const std::string& v, bool pub = P) const { DefinirTextePublication(n, nom, 0, pub, v); }
    void C(const char* nom, uint32_t rrggbb, bool pub = P) const
    {
        DefinirCouleurPublication(n, nom, 0, pub, RVB(rrggbb));
    }
    // Writes a weekly domain that covers everything, as a default without restriction.
    void S(const char* nom, bool pub = P) const
    {
        DefinirDomainePublication(n, nom, 0, pub, TypeDomaineHebdomadaire::Tout());
    }
    // The value stored is the key itself, not its translation, unlike the texts built with
    // TexteCle, which are translated when the tree is written. These nodes are published without
    // exception.
    void K(const char* nom, const std::string& cle, uint32_t indice = 0) const
    {
        DefinirClePublication(n, nom, indice, P, cle);
    }
};

const std::string Ecr = "EcrParametreInternetPublication";

struct Espace {
    const char* cle;  // the space's name key
    uint32_t couleur; // its text colour
};
// Indexed by the kind of space, 0 to 2; PageAccueil and EnteteEspace read it without a range
// check.
const Espace Espaces[3] = {
    {"SupPublicationSurInternetEspaceEnseignant", 0x631F03},
    {"SupPublicationSurInternetEspaceEtudiant", 0x340F57},
    {"SupPublicationSurInternetEspaceInvite", 0x1F5310},
};

// Tab keys of the teachers' space, by tab number.
std::string CleOnglet(uint32_t onglet)
{
    // Tab 5 and any unlisted number fall to the default. Tabs 0, 1 and 6 do not come through here:
    // EspaceEnseignants gives them their own labels.
    switch (onglet) {
    case 2: return Ecr + "OngletAutresEnseignants";
    case 3: return Ecr + "OngletDiplomes";
    case 4: return Ecr + "OngletEtudiants";
    default: return Ecr + "OngletSalles";
    }
}

// The number is both the node's index, which tells tabs of one parent apart, and a stored value.
// The position is separate: tab 4 can come before tab 3. The group is returned so the caller can
// add more settings.
Groupe Onglet(const Groupe& espace, uint32_t numero, bool pub, int32_t position)
{
    Groupe o = espace.G("Onglet", numero, pub);
    o.I("Position", position);
    o.I("Numero", static_cast<int32_t>(numero));
    return o;
}

void PageAccueil(const Groupe& racine)
{
    const Groupe g = racine.G("PageAccueil");
    // This count goes with the loop below, which writes access nodes 0 to 2; the two have to
    // change together.
    g.I("NombreAccesEspace", 3, NP);
    g.T("TexteIntroductif", TexteCle(Ecr + "TexteIntroductif"));
    g.B("AvecEnteteHauteurFixe", true);
    g.I("EnteteHauteurFixe", 150);
    g.I("EnteteHauteurPourcentage", 10);
    // The dot is part of the name: this writes one node called "Entete.CouleurFond" directly under
    // the page, not a child of an "Entete" node.
    g.C("Entete.CouleurFond", 0x990000);
    g.C("Corps.CouleurFond", 0xFFFFFF);
    g.C("NomEtablissementCouleurTexte", 0xFFFFFF);
    g.I("NomEtablissementTailleTexte", 26);
    g.T("AdresseLogoEtablissement", "http://");
    for (uint32_t i = 0; i < 3; ++i) {
        const Groupe a = g.G("AccesEspace", i);
        a.I("NumeroGenreEspace", static_cast<int32_t>(i));
        a.I("BoutonAccesEspaceLongueur", 250);
        a.I("BoutonAccesEspaceHauteur", 100);
        a.C("CouleurFond", 0xFFFFFF);
        a.T("NomEspace", TexteCle(Espaces[i].cle));
        a.C("CouleurTexte", Espaces[i].couleur);
        a.I("NomEspaceTailleTexte", 14);
        a.T("TexteInformatif", "");
    }
}

// The head of a space, from its background colour to its number of tabs.
void EnteteEspace(const Groupe& e, uint32_t fond, uint32_t texte, uint32_t intermediaire, int32_t genre,
                  bool avecRessource, bool identification, int32_t onglets)
{
    e.C("CouleurFond", fond);
    e.C("CouleurTexte", texte);
    e.C("CouleurIntermediaire", intermediaire);
    e.I("NumeroGenreEspace", genre);
    // The resource kind is 0 for the space of kind 0 and 2 for another kind; the guests' space
    // passes false and gets no such node.
    if (avecRessource)
        e.I("NumeroGenreRessource", genre == 0 ? 0 : 2);
    e.B("AvecRecherche", true);
    e.B("AfficherOnglets", true);
    e.B("AvecIdentification", identification);
    if (genre == 0) {
        e.I("NumeroGenreRecherche", 1);
        e.B("SaisieNomDansListe", false);
    }
    e.C("Entete.CouleurFond", 0xFFFFFF);
    e.C("Entete.CouleurTexte", texte);
    e.B("EnteteRappelNom", true);
    // Uses genre as an index into Espaces, so it must be 0, 1 or 2.
    e.T("EnteteNom", TexteCle(Espaces[genre].cle));
    e.I("EnteteNomTailleTexte", 18);
    e.I("NombreOnglets", onglets);
}

void EspaceEnseignants(const Groupe& racine)
{
    const Groupe e = racine.G("Espace");
    // The last argument, 5, is the number of tabs written below: the personal tab at position 0
    // and the four of the loop at positions 1 to 4.
    EnteteEspace(e, 0xFDDBBA, 0x631E03, 0xEFD2B7, 0, true, true, 5);
    e.B("AvecConsultationIndispos", true, NP);
    e.S("PeriodeConsultationIndispos");
    // The personal tab and its own tabs.
    const Groupe perso = Onglet(e, 0, NP, 0);
    perso.B("Actif", false);
    perso.B("ActifEditable", false, NP);
    perso.T("Libelle", TexteCle(Ecr + "OngletPersonnel"));
    {
        // This inner tab also has number 0 but its parent is the personal tab, so its key (parent,
        // name, index) differs from that of the outer one.
        const Groupe o = Onglet(perso, 0, NP, 0);
        o.B("Actif", false);
        o.B("ActifEditable", false, NP);
        o.T("Libelle", TexteCle("SupPublicationSurInternetMonEmploiDuTemps"));
    }
    {
        const Groupe o = Onglet(perso, 6, NP, 0);
        o.B("Actif", false);
        o.B("AvecSaisie", true);
        o.B("ActifEditable", false, NP);
        o.T("Libelle", TexteCle("SupPublicationSurInternetSaisieIndisponibilites"));
    }
    {
        const Groupe o = Onglet(perso, 1, NP, 2);
        o.B("Actif", false);
        o.B("ActifEditable", false, NP);
        o.T("Libelle", TexteCle("SupPublicationSurInternetCompte"));
    }
    struct Cas {
        uint32_t numero;
        bool pub;
        int32_t position;
        bool motDePasse; // else the filter
    };
    // Tabs 2 and 5 receive the password settings, tabs 3 and 4 the filter settings. Tabs 2 and 4
    // start unpublished.
    for (const Cas& c : {Cas{2, NP, 1, true}, Cas{3, P, 2, false}, Cas{4, NP, 3, false}, Cas{5, P, 4, true}}) {
        const Groupe o = Onglet(e, c.numero, c.pub, c.position);
        o.B("Actif", true);
        o.B("ActifEditable", true, NP);
        o.T("Libelle", TexteCle(CleOnglet(c.numero)));
        if (c.motDePasse) {
            o.B("AvecMotDePasse", false);
            o.T("MotDePasse", "", NP);
        } else {
            o.B("FiltreEditable", true, NP);
            o.B("AvecFiltre", false, NP);
        }
    }
}

// The students' (1) and guests' (2) spaces.
void EspaceSansIdentification(const Groupe& racine, uint32_t genre)
{
    const Groupe e = racine.G("Espace", genre);
    if (genre == 1)
        EnteteEspace(e, 0xCCCCFF, 0x340F57, 0xD6D6E8, 1, true, false, 4);
    else
        EnteteEspace(e, 0xCEF2D5, 0x1F5310, 0xCBE1CF, 2, false, false, 4);
    struct Cas {
        uint32_t numero;
        bool pub;
    };
    // The array order gives the position on screen: tab 4 is at position 1 for students and at
    // position 2 for guests, where it starts unpublished. Both arrays must keep four entries, the
    // count passed to EnteteEspace and used by the loop.
    const Cas etudiants[4] = {{2, NP}, {4, P}, {3, P}, {5, P}};
    const Cas invites[4] = {{2, NP}, {3, P}, {4, NP}, {5, P}};
    const Cas* onglets = genre == 1 ? etudiants : invites;
    for (int32_t p = 0; p < 4; ++p) {
        const Groupe o = Onglet(e, onglets[p].numero, onglets[p].pub, p);
        o.B("Actif", true);
        o.B("ActifEditable", false, NP);
        o.T("Libelle", TexteCle(CleOnglet(onglets[p].numero)));
    }
}

// Does not use EnteteEspace, whose name lookup stops at kind 2, and its tabs carry just a position
// and a number. The array gives their order: tab 5 is at position 2 and tab 4 at position 3.
void Espace4(const Groupe& racine)
{
    const Groupe e = racine.G("Espace", 4);
    e.I("NumeroGenreEspace", 4);
    e.C("OngletSelectionneCouleurFond", 0xCCFFFF);
    e.C("OngletSelectionneCouleurTexte", 0x66CC99);
    const uint32_t onglets[4] = {2, 3, 5, 4};
    for (int32_t p = 0; p < 4; ++p)
        Onglet(e, onglets[p], P, p);
}

void Ressource(const Groupe& racine, uint32_t k)
{
    const Groupe r = racine.G("Ressource", k);
    // Writes one search node with its position and search kind. Resource kind 2 gets a single main
    // search, which agrees with AvecChoixRecherche being false for it; kinds 1 and 2 also get a
    // secondary one.
    auto recherche = [&](const char* nom, uint32_t indice, int32_t position, int32_t genre) {
        const Groupe g = r.G(nom, indice);
        g.I("Position", position);
        g.I("NumeroGenreRecherche", genre);
    };
    recherche("Recherche", 1, 0, 1);
    if (k != 2)
        recherche("Recherche", 0, 1, 0);
    if (k == 1 || k == 2)
        recherche("RechercheSecondaire", 1, 0, 1);
    r.B("AvecAffichageEnListe", true);
    r.B("AvecChoixRecherche", k != 2, NP);
    r.B("AvecChoixRechercheSecondaire", k == 1 || k == 2, NP);
    r.B("AvecLesCoursDuDiplome", false, NP);
    std::string page;
    // Called with k from 0 to 3, each of which has a page name, so page is filled: k = 3 gives
    // "Salles", appended to the translated message.
    NomPagePublication("Ressource", static_cast<uint8_t>(k), page);
    r.T("MessageRecherche", TexteCle(Ecr + "MessageRecherche") + page);
    r.B("SaisieNomDansListe", false);
    r.B("AfficherDomainePresence", true);
    r.B("NePasAfficherSequences", false);
    r.B("DebutJournee", true);
    r.B("FinJournee", true);
    r.B("AvecLibelleLongSurBandeau", k == 3, NP);
    r.B("AfficherLibelleLongSurBandeau", false, NP);
    r.B("AvecZonesIndisponibilites", k != 2, NP);
    r.B("AfficherZonesIndisponibilites", k != 2);
    r.B("ActiverPeriodeConsultation", false);
    r.S("PeriodeConsultation");
    r.B("VisualiserCodeMatiere", false, NP);
    r.B("VisualiserLibelleMatiere", true, NP);
    r.I("GenreCouleurCours", 0, NP);
    r.B("AfficherEnseignantCivilite", true, NP);
    r.B("AfficherSalleLibelleLong", true, NP);

    struct Genre {
        uint32_t n;
        int32_t p;
        bool pub;
    };
    // One list per display, each entry holding the kind number, its position and whether it is
    // published. Each list has ten entries using positions 1 to 10 once; kind 8 is in the first
    // two lists and kind 9 in the third.
    const std::vector<Genre> genres[3] = {
        {{8, 1, P}, {0, 2, P}, {1, 3, P}, {2, 4, P}, {3, 5, P}, {4, 6, NP}, {5, 7, P}, {6, 8, NP}, {7, 9, NP},
         {10, 10, NP}},
        {{8, 1, P}, {0, 2, P}, {1, 3, P}, {2, 4, P}, {3, 5, P}, {10, 6, NP}, {4, 7, NP}, {5, 8, P}, {6, 9, NP},
         {7, 10, NP}},
        {{0, 4, P}, {1, 9, NP}, {2, 6, P}, {3, 7, P}, {10, 8, NP}, {4, 2, P}, {5, 10, NP}, {6, 5, NP}, {7, 3, P},
         {9, 1, P}},
    };
    for (uint32_t j = 0; j < 3; ++j) {
        // Display 1 is written unpublished, displays 0 and 2 published.
        const Groupe a = r.G("Affichage", j, j != 1);
        a.I("NumeroAffichage", static_cast<int32_t>(j));
        if (j == 2) {
            a.B("AfficherCoursNonPlace", true);
            a.B("VisualiserCodeMatiere", false, NP);
            a.B("VisualiserLibelleMatiere", true, NP);
            a.B("AfficherEnseignantCivilite", true, NP);
            a.B("AfficherSalleLibelleLong", true, NP);
        }
        a.I("NombreGenresEditable", j == 2 ? 9 : 10, NP);
        a.I("PositionGenreEditable", j == 2 ? 1 : 0, NP);
        // The group that also says "Autre", by kind of resource.
        uint32_t autre = 99;
        // 99 matches no kind in the lists, so no "Autre" node is written for resource kind 2, nor
        // for kind 3 on display 0. Resource kind 0 puts it on kind 1, for instance.
        if (k == 0)
            autre = 1;
        else if (k == 1)
            autre = 2;
        else if (k == 3 && j != 0)
            autre = 3;
        for (const Genre& g : genres[j]) {
            const Groupe x = a.G("Genre", g.n, g.pub);
            x.I("Position", g.p);
            x.I("NumeroGenre", static_cast<int32_t>(g.n));
            if (g.n == autre)
                x.B("Autre", true);
        }
    }
}

void OngletCompte(const Groupe& racine)
{
    const Groupe g = racine.G("OngletCompte");
    // Each name serves twice, as the node's name and as the end of its key. Node names are cut at
    // 30 characters; the longest ones here have 29.
    for (const char* nom : {"TitrePageCompte", "LabelIdentifiant", "LabelMotDePasseActuel", "LabelNouveauMotDePasse",
                            "LabelConfirmNouveauMotDePasse", "LabelBouton", "MessageIdVide", "MessagePwdVide",
                            "MessageNouveauPwdVide", "MessagePwdIncoherants", "MessageSuccesModificationPwd",
                            "MessageEchecModificationPwd", "MessagePwdSaisiInvalide", "MessageModificationImpossible"})
        g.K(nom, Ecr + nom);
}

void OngletsGeneraux(const Groupe& racine)
{
    // Each pair holds whether the tab has a search and its resource kind: tabs 0 and 1 have none,
    // tabs 2 to 5 search resource kinds 0 to 3.
    const std::pair<bool, int32_t> onglets[6] = {{false, 0}, {false, 0}, {true, 0}, {true, 1}, {true, 2}, {true, 3}};
    for (uint32_t i = 0; i < 6; ++i) {
        const Groupe g = racine.G("OngletGeneral", i);
        g.B("AvecRecherche", onglets[i].first);
        g.I("NumeroGenreRessource", onglets[i].second);
    }
    for (uint32_t i = 0; i < 2; ++i) {
        const Groupe g = racine.G("RechercheGenerale", i);
        const std::string par = i == 0 ? "ParCode" : "ParNom";
        g.K("Libelle", Ecr + "Recherche" + par + "Libelle");
        g.K("MessageAucunElement", Ecr + "Recherche" + par + "MessageAucunElement");
    }
}

void TraductionGenerale(const Groupe& racine)
{
    const Groupe g = racine.G("TraductionGenerale");
    const std::string sc = "SupConst";
    const std::string sh = "SupHttp";
    // The literal is split because a hexadecimal escape takes as many hex digits as follow:
    // without the break the 3 would join \xE9 and the value would not fit in a char.
    g.K("NonPlace", "SupConstNon_plac\xE9" "3");
    g.K("AffichageEnGrille", "SupHttpEnGrille");
    g.K("AffichageEnListe", "SupHttpEnListe");
    g.K("AffichageEnPlanning", "SupHttpEnPlanning");
    for (const char* nom : {"Ferie", "Seances", "Infos", "Zoom", "Actualiser", "Valider", "Nom"})
        g.K(nom, Ecr + nom);
    g.K("Code", Ecr + "ParCode");
    g.K("MotDePasse", Ecr + "MotDePasse");
    g.K("MessageCasMDPPourAccesOnglet", Ecr + "MessageCasMotDePassePourAccesOnglet");
    g.K("HintCasMDPPourAccesOnglet", Ecr + "HintCasMotDePassePourAccesOnglet");
    for (const char* nom : {"MessageCasOngletInactif", "MotDePasseIncorrect", "SeConnecter", "SeDeconnecter"})
        g.K(nom, Ecr + nom);
    // Reuses the key that OngletsGeneraux gives to the search by name, so both nodes lead to the
    // same translation.
    g.K("AucunElement", Ecr + "RechercheParNomMessageAucunElement");
    for (const char* nom : {"EchecIdentification", "TitreEchecIdentification"})
        g.K(nom, Ecr + nom);
    g.K("Semaine", "SupConstSemaine1");
    for (const char* nom : {"Du", "Au", "Annuler", "Fermer"})
        g.K(nom, sc + nom);
    g.K("Imprimer", "SupConstImprimer1");
    for (const char* nom : {"Oui", "Non"})
        g.K(nom, sc + nom);
    g.K("EmploiDuTemps", "SupConstLemploi_du_temps3");
    for (const char* nom : {"Url", "Ligne", "MessageErreur"})
        g.K(nom, Ecr + nom);
    g.K("DeplierDetail", Ecr + "LabelBoutonDeplierDetail");
    g.K("ReplierDetail", Ecr + "LabelBoutonReplierDetail");
    g.K("MessageSelectionHorsDomPres", Ecr + "MessageSelectionHorsDomPresence");
    // The node name is exactly 30 characters, the limit before Couper shortens it. The longer
    // ending "Consultation" goes in the key, which is a value and may take up to 255.
    g.K("MessageSelectionHorsDomConsult", Ecr + "MessageSelectionHorsDomConsultation");
    for (const char* nom : {"TitreAideALaRecherche", "MessageAucuneDonneeExistante", "MessageAideALaRecherche",
                            "MessageAideALaRechercheTotale", "MessageAttendre", "MessageSaturation",
                            "MessageErreurPage"})
        g.K(nom, Ecr + nom);
    for (const char* nom : {"TraitementEnCours", "TexteExplicatifSelection", "TexteExplicatifSaisie",
                            "TexteExplicatifParNom", "TexteExplicatifParCode", "TexteExplicatifMotDePasse",
                            "TexteTitleMotDePasse", "TexteExplicatifValidation", "TexteTitleValidation",
                            "TexteDetailMotDePasse", "FormatDImpression", "ApercuAvantImpression",
                            "SemaineSuivante", "SemainePrecedente"})
        g.K(nom, sh + nom);
    const char* parties[] = {"Matin", "Midi", "ApresMidi"};
    // The entries of a list share one name and differ by index, which keeps their keys unique:
    // "Matin" is 0, "Midi" 1 and "ApresMidi" 2.
    for (uint32_t i = 0; i < 3; ++i)
        g.K("ListeDePartieJour", sc + parties[i], i);
    const char* mois[] = {"Janvier", "Fevrier", "Mars", "Avril", "Mai", "Juin",
                          "Juillet", "Aout", "Septembre", "Octobre", "Novembre", "Decembre"};
    for (uint32_t i = 0; i < 12; ++i)
        g.K("ListeDeMois", sc + mois[i], i);
    const char* moisC[] = {"Jan.", "Fev.", "Mars", "Avril", "Mai", "Juin",
                           "Juil.", "Aout", "Sept.", "Oct.", "Nov.", "Dec."};
    // Months whose short form equals the long one, such as "Mars", use the same key in both lists;
    // the node name keeps the two entries apart.
    for (uint32_t i = 0; i < 12; ++i)
        g.K("ListeDeMoisC", sc + moisC[i], i);
    const char* jours[] = {"Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi", "Dimanche"};
    for (uint32_t i = 0; i < 7; ++i)
        g.K("ListeDeJours", sc + jours[i], i);
    const char* joursC[] = {"Lun.4", "Mar.4", "Mer.4", "Jeu.4", "Ven.4", "Sam.4", "Dim.4"};
    for (uint32_t i = 0; i < 7; ++i)
        g.K("ListeDeJoursC", sc + joursC[i], i);
    const Groupe m = g.G("Message");
    m.K("SaisieNonValidee", "SupHttp.Message.SaisieNonValidee");
    m.K("SouhaitezVousValiderSaisie", "SupHttp.Message.SouhaitezVousValiderSaisie");
    m.K("VeuillezPatienter", "SupConstVeuillez_patienter_...6");
    m.K("ValidationImpossibleDemo", "SupValidationImpossibleDemo");
    const char* commandes[] = {"Validation", "Impression", "Zoom", "Deconnexion"};
    for (uint32_t c = 0; c < 4; ++c) {
        const std::string base = "SupHttp.Commande" + std::string(commandes[c]);
        const Groupe x = g.G("Commande", c);
        x.I("NumeroGenre", static_cast<int32_t>(c));
        x.K("Libelle", base + ".Libelle");
        // State 0 takes the ".Inactif" keys and state 1 the ".Actif" ones: command 0 in state 1
        // gets "SupHttp.CommandeValidation.Actif.Libelle". Command 2 has two labels, at indexes 0
        // and 1, and command 3 in state 0 gets an empty key, so its node still exists.
        for (uint32_t etat = 0; etat < 2; ++etat) {
            const Groupe a = x.G("Actif", etat);
            a.I("NumeroGenre", static_cast<int32_t>(etat));
            const std::string prefixe = base + (etat == 0 ? ".Inactif" : ".Actif");
            if (c == 2) {
                a.K("Libelle", prefixe + ".LibellePlus");
                a.K("Libelle", prefixe + ".LibelleMoins", 1);
            } else if (c == 3 && etat == 0) {
                a.K("Libelle", "");
            } else {
                a.K("Libelle", prefixe + ".Libelle");
            }
        }
    }
}

void Fiches(const Groupe& racine)
{
    const Groupe f = racine.G("FicheCours");
    f.K("Enseigant", Ecr + "Enseignant");
    for (const char* nom : {"Public", "Regroupement", "Diplome", "TD", "Option", "Salle", "Site", "Seance",
                            "Ponderation"})
        f.K(nom, Ecr + nom);
    f.K("DetailSeances", "SupPublicationSurInternetDetailSeances");
    const Groupe d = racine.G("FicheDetailSeances");
    d.K("Seance", "SupConstSeance");
    d.K("Seances", "SupConstSeances");
    d.K("Cours", "SupConstCours");
    d.K("TD", "SupConstParties");
    // Two nested nodes are created here, and the labels go under the inner one. Names such as
    // "Message.Travaillee" below are again single nodes with a dot in their name.
    const Groupe s = racine.G("Traductions").G("SaisieIndisponibilites");
    s.K("Titre", "SupHttpSaisieIndisponibilites");
    s.K("Indisponible", "SupHttpDemiJourneeIndisponible");
    s.K("PartiellementIndisponible", "SupHttpDemiJourneePartiellementIndisponible");
    s.K("Disponible", "SupHttpDemiJourneeDisponible");
    s.K("Travaillee", "SupHttpDemiJourneeTravaillee");
    s.K("Cloturee", "SupHttpDemiJourneeCloturee");
    s.K("Message.Travaillee", "SupHttp.Message.DemiJourneeTravaillee");
    s.K("Message.Cloturee", "SupHttp.Message.DemiJourneeCloturee");
}

// Writes the default tree from the root down. Writing a node also marks it, so one dropped or
// renamed here stays unmarked in a local run and is then deleted by
// SupprimerPublicationsSurInternetInutilisees.
void EcrireArbreParDefaut(const std::string& etablissement)
{
    const Groupe racine{0};
    racine.G("Divers").T("NomEtablissement", etablissement);
    PageAccueil(racine);
    EspaceEnseignants(racine);
    EspaceSansIdentification(racine, 1);
    EspaceSansIdentification(racine, 2);
    Espace4(racine);
    const Groupe planning = racine.G("PlanningGeneral");
    planning.B("ConserverNumerosCalendaires", true);
    planning.S("PeriodeConsultation");
    for (uint32_t k = 0; k < 4; ++k)
        Ressource(racine, k);
    OngletCompte(racine);
    OngletsGeneraux(racine);
    TraductionGenerale(racine);
    Fiches(racine);
}

} // namespace publicationsurinternet
} // namespace

QZ_DEFINIR_UNITE_TABLE(PublicationSurInternet, TypePublicationSurInternet, publicationsurinternet::Definir)

void InitialiserPublicationSurInternet()
{
    TablePublicationSurInternet().Initialiser();
}

bool CreerPublicationSurInternet(uint32_t parent, const std::string& nom, uint32_t indice, const std::string& valeur,
                                 uint8_t genre, uint8_t publie, uint8_t modifie)
{
    using namespace publicationsurinternet;
    TTableModele& t = TablePublicationSurInternet();
    const std::string n = Couper(nom, 30);
    // Laid out like the network record without its leading node number, so each field sits four
    // bytes earlier: parent at 0 instead of 4, value at 40 instead of 44, kind at 552 instead of
    // 556. The same value fills the current and the default text.
    std::vector<uint8_t> requete(TailleRequetePublicationSurInternet, 0);
    PoserU32(&requete[0], parent);
    EcrireChaineCourte(n, &requete[4], 30);
    PoserU32(&requete[36], indice);
    EcrireChaineCourte(valeur, &requete[40], 255);
    EcrireChaineCourte(valeur, &requete[296], 255);
    requete[552] = genre;
    requete[553] = publie;
    requete[554] = modifie;
    // Set by the routine below, so that the code after Creer can tell a local creation, which took
    // a number here, from one where the routine did not run.
    bool locale = false;
    const bool ok = t.Creer(
        CM_CREER_PUBLICATIONSURINTERNET, requete,
        [&](void* travail) {
            locale = true;
            TypePSI& w = *static_cast<TypePSI*>(travail);
            w.Numero = ++DernierNumero();
            w.Parent = parent;
            w.Nom.Affecter(n);
            w.Indice = indice;
            w.Valeur.Affecter(valeur);
            w.ValeurDefaut.Affecter(valeur);
            w.Genre = genre;
            w.Publie = publie;
            w.Modifie = modifie;
        },
        true);
    // After a local success the new node is marked, otherwise the clean-up ending a default run
    // would delete it. After a local failure the number taken by the increment is given back.
    if (locale) {
        if (ok)
            Marquer(PublicationSurInternetCourant().Numero);
        else
            --DernierNumero();
    }
    return ok;
}

bool ModifierValeurPublicationSurInternet(const std::string& valeur, uint8_t modifie)
{
    using namespace publicationsurinternet;
    TTableModele& t = TablePublicationSurInternet();
    if (!t.Existe() || t.NumeroCourant() == 0)
        return false;
    // Cut before the comparison, so that a text of 300 characters whose first 255 are already
    // stored counts as unchanged.
    const std::string v = Couper(valeur, 255);
    const TypePSI& w = PublicationSurInternetCourant();
    // Returns false when neither the value nor the flag changes, so no request is made. False
    // therefore does not always mean a failure.
    if (w.Valeur.Texte() == v && w.Modifie == modifie)
        return false;
    std::vector<uint8_t> image(256, 0);
    EcrireChaineCourte(v, image.data(), 255);
    return t.Modifier(CM_MODIFIER_VALEUR_PUBLICATIONSURINTERNET, image, [&](void* travail) {
        TypePSI& x = *static_cast<TypePSI*>(travail);
        x.Valeur.Affecter(v);
        // With modifie at 0 the value is a default and replaces ValeurDefaut too. With another
        // value the default is kept beside the changed text.
        if (modifie == 0)
            x.ValeurDefaut.Affecter(v);
        x.Modifie = modifie;
        return true;
    });
}

bool ModifierPubliePublicationSurInternet(uint8_t publie, uint8_t modifie)
{
    TTableModele& t = TablePublicationSurInternet();
    if (!t.Existe() || t.NumeroCourant() == 0)
        return false;
    // The published flag alone is compared: if it is already right, nothing is written, not even a
    // different modifie.
    if (PublicationSurInternetCourant().Publie == publie)
        return false;
    const uint8_t donnee[1] = {publie};
    return t.Modifier(CM_MODIFIER_PUBLIE_PUBLICATIONSURINTERNET, donnee, [&](void* travail) {
        publicationsurinternet::TypePSI& x = *static_cast<publicationsurinternet::TypePSI*>(travail);
        x.Publie = publie;
        x.Modifie = modifie;
        return true;
    });
}

bool SupprimerPublicationSurInternet()
{
    return TablePublicationSurInternet().SupprimerCourant(CM_SUPPRIMER_PUBLICATIONSURINTERNET);
}

// Runs the routine on each node until it returns true, and returns whether it did. The guard
// restores the caller's position at the end.
bool ParcourirPublicationsSurInternet(const std::function<bool()>& routine)
{
    TTableModele& t = TablePublicationSurInternet();
    if (!t.Existe())
        return false;
    publicationsurinternet::TPositionGardee garde;
    bool arrete = false;
    XiPremier(t.Handle(), 0);
    while (!arrete && t.NumeroCourant() != 0) {
        const uint32_t n = t.NumeroCourant();
        // The next record is found before the routine runs, so the routine may delete the current
        // node: with records 5 and 8, 8 is noted, 5 is made current again and handled, then the
        // walk moves to 8. The routine must not delete that next record.
        const uint32_t m = XiSuivant(t.Handle(), 0) ? t.NumeroCourant() : 0;
        t.AllerA(n);
        arrete = routine();
        if (m == 0)
            break;
        t.AllerA(m);
    }
    return arrete;
}

int32_t CreerPublicationsSurInternetParDefaut()
{
    using namespace publicationsurinternet;
    TTableModele& t = TablePublicationSurInternet();
    const std::string etablissement = NomEtablissement.empty() ? NomEtablissementParDefaut : NomEtablissement;
    t.CreerParDefaut(CM_CREER_PUBLICATIONSURINTERNET_PAR_DEFAUT, [&] {
        if (!t.Existe())
            return;
        // Order matters: the marks are cleared with the vector's size kept, writing the tree sets
        // them again, and the clean-up deletes what has none. Clearing after the writing would
        // make the whole tree look unused.
        Marques().assign(Marques().size(), false);
        EcrireArbreParDefaut(etablissement);
        SupprimerPublicationsSurInternetInutilisees();
    });
    return 0;
}

// Depends on the marks of a default run that has just finished. Called without one, it would
// delete the nodes read from a base, since nothing has marked them.
void SupprimerPublicationsSurInternetInutilisees()
{
    ParcourirPublicationsSurInternet([] {
        if (!publicationsurinternet::Marque(PublicationSurInternetCourant().Numero))
            static_cast<void>(SupprimerPublicationSurInternet());
        return false;
    });
}

void DefinirParametrePublication(uint32_t parent, const std::string& nom, uint32_t indice, uint8_t publie,
                                 uint8_t genre, const std::string& valeur)
{
    using namespace publicationsurinternet;
    if (!TablePublicationSurInternet().Existe())
        return;
    const std::string n = Couper(nom, 30);
    TPositionGardee garde;
    bool cleTenue = false;
    if (Trouver(genre, parent, n, indice, &cleTenue)) {
        // Marked before Modifie is tested, so that a node with a modified value survives the
        // clean-up even though its content is not refreshed.
        Marquer(PublicationSurInternetCourant().Numero);
        if (PublicationSurInternetCourant().Modifie == 0) {
            // Both calls pass 0 so the node remains a default one and its ValeurDefaut follows.
            // Their results are dropped because false is also the answer when nothing changed.
            static_cast<void>(ModifierPubliePublicationSurInternet(publie, 0));
            static_cast<void>(ModifierValeurPublicationSurInternet(valeur, 0));
        }
    } else if (!cleTenue) {
        // Created only if no node holds the key. When one does, with another kind or a name
        // differing in case, the unique index 3 would refuse the new node, so nothing is written.
        static_cast<void>(CreerPublicationSurInternet(parent, n, indice, valeur, genre, publie, 0));
    }
}

uint32_t DefinirNoeudPublication(uint32_t parent, const std::string& nom, uint32_t indice, uint8_t publie)
{
    DefinirParametrePublication(parent, nom, indice, publie, GenrePublicationNoeud, "");
    // Searched again because the guard in DefinirParametrePublication has already put the position
    // back; the answer is 0 if the node could not be created.
    return NumeroNoeudPublication(parent, nom, indice);
}

void DefinirEntierPublication(uint32_t parent, const std::string& nom, uint32_t indice, uint8_t publie,
                              int32_t valeur)
{
    DefinirParametrePublication(parent, nom, indice, publie, GenrePublicationEntier,
                                TMethodesConversionChaine::EntierEnChaine(valeur, 0));
}

void DefinirBooleenPublication(uint32_t parent, const std::string& nom, uint32_t indice, uint8_t publie,
                               bool valeur)
{
    DefinirParametrePublication(parent, nom, indice, publie, GenrePublicationBooleen,
                                TMethodesConversionChaine::BooleenEnChaine(valeur));
}

void DefinirTextePublication(uint32_t parent, const std::string& nom, uint32_t indice, uint8_t publie,
                             const std::string& valeur)
{
    DefinirParametrePublication(parent, nom, indice, publie, GenrePublicationTexte, valeur);
}

void DefinirCouleurPublication(uint32_t parent, const std::string& nom, uint32_t indice, uint8_t publie,
                               int32_t couleur)
{
    DefinirParametrePublication(parent, nom, indice, publie, GenrePublicationCouleur,
                                TMethodesConversionGraphique::CouleurEnChaineHTML(couleur));
}

void DefinirDomainePublication(uint32_t parent, const std::string& nom, uint32_t indice, uint8_t publie,
                               const TypeDomaineHebdomadaire& semaines)
{
    std::string texte;
    // The weeks are stored as text, in the binary string form made by EnChaineBinaire, since a
    // node's value is a string whatever its kind.
    TMethodesDomaine::EnChaineBinaire(semaines, texte);
    DefinirParametrePublication(parent, nom, indice, publie, GenrePublicationDomaine, texte);
}

void DefinirClePublication(uint32_t parent, const std::string& nom, uint32_t indice, uint8_t publie,
                           const std::string& cle)
{
    DefinirParametrePublication(parent, nom, indice, publie, GenrePublicationCle, cle);
}

uint32_t NumeroNoeudPublication(uint32_t parent, const std::string& nom, uint32_t indice)
{
    using namespace publicationsurinternet;
    TTableModele& t = TablePublicationSurInternet();
    if (!t.Existe())
        return 0;
    const std::string n = Couper(nom, 30);
    TPositionGardee garde;
    // An empty name with index 0 asks whether the parent number exists. Unlike in Trouver the kind
    // is not tested, so a node of any kind gives its number back.
    if (n.empty() && indice == 0) {
        PublicationSurInternetCourant().Numero = parent;
        XiChercher(t.Handle(), 1);
        return XiStatut() == 1 ? parent : 0;
    }
    return Trouver(GenrePublicationNoeud, parent, n, indice) ? PublicationSurInternetCourant().Numero : 0;
}

std::string LireParametrePublication(uint8_t genre, uint32_t parent, const std::string& nom, uint32_t indice)
{
    using namespace publicationsurinternet;
    TPositionGardee garde;
    if (!Trouver(genre, parent, Couper(nom, 30), indice))
        return {};
    // The text is copied into the result before the guard's destructor moves the table back. An
    // empty result can mean a missing node as well as an empty value.
    return std::string(PublicationSurInternetCourant().Valeur.Texte());
}

int32_t LireEntierPublication(uint32_t parent, const std::string& nom, uint32_t indice)
{
    // A missing parameter reaches the conversion as an empty string, so the caller cannot tell it
    // from a stored empty value.
    return TMethodesConversionChaine::ChaineEnEntier(
        LireParametrePublication(GenrePublicationEntier, parent, nom, indice));
}

bool ModifierParametrePublication(const std::string& valeur, uint8_t genre, uint32_t parent, const std::string& nom,
                                  uint32_t indice)
{
    using namespace publicationsurinternet;
    // An empty value is accepted for the text kind alone; the other kinds need something to
    // convert back.
    if (valeur.empty() && genre != GenrePublicationTexte)
        return false;
    TPositionGardee garde;
    if (!Trouver(genre, parent, Couper(nom, 30), indice))
        return false;
    if (PublicationSurInternetCourant().Valeur.Texte() == Couper(valeur, 255))
        return false;
    // The 1 flags the node as modified, so later default runs leave its value and published flag
    // alone. The equality test above keeps a node from being flagged when the same value is
    // entered again.
    return ModifierValeurPublicationSurInternet(valeur, 1);
}

bool ModifierEntierPublication(int32_t valeur, uint32_t parent, const std::string& nom, uint32_t indice)
{
    return ModifierParametrePublication(TMethodesConversionChaine::EntierEnChaine(valeur, 0), GenrePublicationEntier,
                                        parent, nom, indice);
}

// For an unknown group or a kind out of range, page keeps what the caller put in it: "Espace" with
// kind 4 changes nothing, kind 2 gives "EspaceInvites". The bounds protect the array accesses.
void NomPagePublication(const std::string& groupe, uint8_t genre, std::string& page)
{
    if (groupe == "PageAccueil") {
        page = "PageAccueil";
    } else if (groupe == "Espace") {
        const char* noms[] = {"EspaceEnseignants", "EspaceEtudiants", "EspaceInvites"};
        if (genre < 3)
            page = noms[genre];
    } else if (groupe == "PlanningGeneral") {
        page = "Plannings";
    } else if (groupe == "Ressource") {
        const char* noms[] = {"Enseignants", "Diplomes", "Etudiants", "Salles"};
        if (genre < 4)
            page = noms[genre];
    }
}

std::string TMethodesConversionGraphique::CouleurEnChaineHTML(int32_t couleur)
{
    char h[16];
    // Six digits come out in the order blue, green, red, and the pairs are then reversed: 0x031F63
    // prints as "031F63" and returns "#631F03". The top byte has to be 0, as extra digits would
    // shift the pairs.
    std::snprintf(h, sizeof h, "%06X", static_cast<uint32_t>(couleur));
    const std::string s = h;
    return "#" + s.substr(4, 2) + s.substr(2, 2) + s.substr(0, 2);
}
