/*
 * Converts site records from the network, finds a site by number or by the default name, and
 * creates sites. Both lookups write their key into the shared work record before searching, so its
 * earlier contents are lost unless the position is saved first. Reading and creating move the same
 * last-number counter, which keeps a new site's number above those already read. The default site
 * is recognised by its translated name alone; no field marks it.
 */
#include "model/tables/SupSite.h"

#include "localisation/Traduction.h"
#include "model/frame/ServicesModele.h"
#include "model/EtatBase.h"
#include "model/tables/SupTrajetSite.h"
#include "model/frame/ChangementModele.h"
#include "runtime/Collation.h"
#include "runtime/Comparai.h"

#include <cstddef>
#include <vector>

namespace {
namespace site {

constexpr int32_t Nom = offsetof(TypeSite, Nom);

// The name takes a length byte and 30 characters, bytes 4 to 34, which leaves byte 35 as the gap
// before the colour. The identifier has no row, since VersLocal receives it as an argument.
const std::vector<TChampReseau> Champs = {
    ChampCardinal(0, 4, offsetof(TypeSite, Numero)),
    ChampTexte(4, 30, Nom),
    ChampZero(35, 1),
    ChampEntier(36, 4, offsetof(TypeSite, Couleur)),
};

// Network to local by the rows; the base's last site number follows the
// numbers read (file, stream and pushed orders alike).
bool VersLocal(const void* source, void* destination, int32_t identifiant, uint8_t)
{
    if (!ChampsVersLocal(Champs, static_cast<const uint8_t*>(source), TailleReseauSite, destination,
                         sizeof(TypeSite)))
        return false;
    auto* s = static_cast<TypeSite*>(destination);
    s->Identifiant = identifiant;
    // After numbers 3, 7 and 5 are read the counter is at least 7, so the next site created takes
    // 8 or more and cannot meet one of them in unique index 1.
    uint32_t& dernier = DerniersIdentifiants[IndexDernierNumeroSite];
    if (s->Numero > dernier)
        dernier = s->Numero;
    return true;
}

TDefinitionTable Definir()
{
    TDefinitionTable d;
    d.Nom = ".SIT";
    d.Slot = SlotSite;
    d.TailleLocale = sizeof(TypeSite);
    d.Index = {
        {{{offsetof(TypeSite, Numero), 4, ComparerCardinaux}}, true},
        {{{offsetof(TypeSite, Identifiant), 4, ComparerEntiers32}}, false},
        {{{Nom, sizeof(TypeChaineCourte<30>), ComparerChainesCourtes}}, true},
    };
    // Counted from 1 in the order of the list above, like the index numbers given to XiChercher.
    d.IndexIdentifiant = 2;
    d.Dispositions = {{false, {}, TailleReseauSite, VersLocal, nullptr, Champs}};
    d.ChampNom = Nom;
    d.CapaciteNom = 30;
    d.CreationsParDefaut = CreerSitesParDefaut;
    d.SelectionParNumero = [](int32_t numero) { return SelectionnerSiteParNumero(static_cast<uint32_t>(numero)); };
    return d;
}

} // namespace site
} // namespace

QZ_DEFINIR_UNITE_TABLE(Site, TypeSite, site::Definir)
QZ_DEFINIR_NOMS_UNITE_TABLE(Site)

void InitialiserSite()
{
    TableSite().Initialiser();
}

bool SelectionnerSiteParNumero(uint32_t numero)
{
    TTableModele& t = TableSite();
    if (!t.Existe())
        return false;
    SiteCourant().Numero = numero;
    XiChercher(t.Handle(), 1);
    return XiStatut() == 1;
}

std::string NomSiteParDefaut()
{
    return TexteCle("SupEtatNomSiteDefaut").substr(0, 30);
}

bool ChercherSiteParDefaut()
{
    TTableModele& t = TableSite();
    if (!t.Existe())
        return false;
    // Taken before the name is written, because the search key overwrites the work record that a
    // failed search must bring back.
    const uint32_t avant = t.NumeroCourant();
    SiteCourant().Nom.Affecter(NomSiteParDefaut());
    XiChercher(t.Handle(), 3);
    if (XiStatut() == 1)
        return true;
    t.AllerA(avant);
    return false;
}

bool EstNomSiteParDefaut(const std::string& nom)
{
    return collation::equal(nom, NomSiteParDefaut());
}

bool EstSiteParDefaut()
{
    TTableModele& t = TableSite();
    // The work record can hold a mere search key when no site is current, so the number is tested
    // before the name.
    return t.Existe() && t.NumeroCourant() != 0 && EstNomSiteParDefaut(std::string(SiteCourant().Nom.Texte()));
}

bool CreerSite(const std::string& texte, int32_t couleur)
{
    TTableModele& t = TableSite();
    if (!t.Existe())
        return false;
    const std::string nom = texte.substr(0, 30);
    uint8_t requete[36] = {};
    EcrireChaineCourte(nom, requete, 30);
    PoserI32(requete + 32, couleur);
    return ExecuterChangement(RequeteCreation(t, CM_CREER_SITE, requete), [&] {
        IServicesModele& s = ServicesModele();
        uint32_t& dernier = DerniersIdentifiants[IndexDernierNumeroSite];
        InitialiserSite();
        TypeSite& r = SiteCourant();
        r.Nom.Affecter(nom);
        r.Couleur = couleur;
        r.Numero = dernier + 1;
        if (!XiInserer(t.Handle()) || XiStatut() != 1)
            return false;
        // Moved only once the record is in: with 7 as last number, a name refused by index 3
        // leaves 8 free for the next site.
        ++dernier;
        s.MarquerArticleModifie(0, t.NumeroTable());
        CreerTrajetsDuSite();
        s.SignalerModificationSession();
        return true;
    });
}

void CreerSitesParDefaut()
{
    TTableModele& t = TableSite();
    t.CreerParDefaut(CM_CREER_SITES_PAR_DEFAUT, [] {
        TTableModele& s = TableSite();
        // The search is only a test, so the position is put back before anything is created.
        s.Empiler();
        const bool existe = ChercherSiteParDefaut();
        s.Depiler();
        if (!existe)
            static_cast<void>(CreerSite(NomSiteParDefaut(), CouleurSiteDefaut));
    });
    if (t.Existe())
        t.AllerA(0);
}
