/*
 * Loads and saves the user's print definition as a tagged property tree: one group of common
 * options, including e-mail texts and recipients, and one tree per named entry. Lire chooses among
 * three formats by the version of the settings being read; the intermediate one goes through
 * LireAncienFormat, and Classer maps its trees to today's entries through the form names. Objects
 * write the same dotted paths they read, and a path missing on reading keeps the present value.
 * TLectureOldImpression steps over former fixed-size blocks, dropping their contents so that the
 * stream stands at the data that follows.
 */
#include "model/preferences/DefinitionImpressionClientSW.h"

#include "model/preferences/SupParametreUtilisateur.h"
#include "model/preferences/SupParametresUtilisateur.h"
#include "platform/DataFolder.h"
#include "runtime/Octets.h"
#include "runtime/SauvegardeurTLV.h"

#include <initializer_list>

namespace {

// Every layout decision below rests on this version, so it must already be that of the stream when
// a reading method is called.
const TypeVersion& Version()
{
    return VersionParametresUtilisateur();
}

bool Avant(uint32_t a, uint32_t b, uint32_t c)
{
    return VersionAnterieureA(Version(), a, b, c, 0, 3);
}

// Needed where the layout changed between builds of 5.0.0, which a test on three numbers cannot
// tell apart.
bool AvantBuild(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return VersionAnterieureA(Version(), a, b, c, d, 4);
}

// A missing path leaves the target as it was, so defaults set beforehand survive settings that
// lack the option.
void LireBooleen(const TProprietes& arbre, const std::string& chemin, bool& cible)
{
    TypeValeurPropriete v;
    if (arbre.Chercher(chemin, v))
        cible = ValeurEnBooleen(v);
}

void LireChaine(const TProprietes& arbre, const std::string& chemin, std::string& cible)
{
    TypeValeurPropriete v;
    if (arbre.Chercher(chemin, v))
        cible = ValeurEnChaine(v);
}

// An empty group node. The writers below put a group in the tree before the paths that lie under
// it.
std::unique_ptr<TProprietes> Groupe()
{
    return std::make_unique<TProprietes>();
}

// ---- Former print blocks ---------------------------------------------------------

bool LireTout(Stream& flux, void* p, int64_t n)
{
    return flux.Read(p, n) == n;
}

// One sized block of n bytes, read and dropped.
bool SauterBloc(Stream& flux, int32_t n)
{
    std::vector<uint8_t> tampon(static_cast<size_t>(n));
    return LireBlocParametres(flux, tampon.data(), n);
}

// For layouts without a size in front of the data: a wrong byte count would go unnoticed here and
// shift whatever is read next.
bool SauterBrut(Stream& flux, int32_t n)
{
    std::vector<uint8_t> tampon(static_cast<size_t>(n));
    return LireTout(flux, tampon.data(), n);
}

// A bound list: the size of the first bound the stream is older than, else
// the last size.
struct Borne {
    uint32_t a, b, c;
    int32_t taille;
};

// Bounds must be listed from oldest to newest, since the first match wins. In EtapeAI, version
// 4.0.5 is not before 4.0.1 but is before 4.0.7, giving 4488.
int32_t TailleSelonVersion(std::initializer_list<Borne> bornes, int32_t derniere)
{
    for (const Borne& x : bornes)
        if (Avant(x.a, x.b, x.c))
            return x.taille;
    return derniere;
}

// Serves two steps of LireAnciennesImpressions, the first block and the last, which have the same
// sizes. The sizes do not simply grow: from 3.1.13 up to 3.1.99 the block shrinks to 3840 bytes.
bool EtapeAI(Stream& flux)
{
    return SauterBloc(flux, TailleSelonVersion({{3, 1, 3, 4444},
                                                {3, 1, 10, 4460},
                                                {3, 1, 13, 4472},
                                                {3, 1, 99, 3840},
                                                {4, 0, 1, 4480},
                                                {4, 0, 7, 4488},
                                                {4, 0, 8, 4500},
                                                {4, 0, 11, 4508},
                                                {4, 0, 13, 4516}},
                                               4520));
}

// ---- Former layout of the print definition --------------------------------------

// The entry name of kind k and target t (0 print, 1 publish); empty for
// kinds 3 and 4.
std::string NomAncienneEntree(int32_t genre, int32_t cible)
{
    // `genre` indexes the table unchecked and must be 0 to 6. Kind 5 with target 1 gives
    // "GenreSalle_CiblePublier".
    const char* noms[7] = {"GenreProfesseur", "GenreGroupe", "GenreClasse", nullptr, nullptr, "GenreSalle",
                           "GenreEleve"};
    if (!noms[genre])
        return {};
    return std::string(noms[genre]) + "_" + (cible == 0 ? "CibleImprimer" : "CiblePublier");
}

// The form name a former tree goes to; empty when none.
std::string NomAncienFormulaire(int32_t bloc, int32_t cible, int32_t genre)
{
    const char* ressources[7] = {"PROFESSEURS", "GROUPES", "CLASSES", nullptr, nullptr, "SALLES", "ETUDIANTS"};
    const char* ressource = ressources[genre];
    if (!ressource)
        return {};
    const std::string r = ressource;
    // The block number is the position of the tree in the former stream. Kind 0 published from
    // block 0 gives "PROFESSEURS.GRILLERYN.PUBLIHTML", whereas kind 1 gives "GROUPES.GRILLERYN"
    // for both targets.
    switch (bloc) {
    case 0:
        // Groupings and students print and publish with the same form.
        if (cible == 1 && genre != 1 && genre != 6)
            return r + ".GRILLERYN.PUBLIHTML";
        return r + ".GRILLERYN";
    case 2:
        // From this block, only the printed tree of rooms has a form to go to.
        return genre == 5 && cible == 0 ? r + ".OCCUPATION" : std::string();
    case 3:
        // The target plays no part, so print and publish trees of a kind share one form.
        return genre == 0 || genre == 2 || genre == 5 ? r + ".PLANNINGHEBDO" : std::string();
    default:
        // Block 1 ends here: its trees are read but go nowhere.
        return {};
    }
}

} // namespace

// ---- Recipients ------------------------------------------------------------------

void TTableEmailDestinataires::Vider()
{
    destinataires_.clear();
}

// The comparison is exact, so addresses differing in case count as different.
bool TTableEmailDestinataires::ExisteEmail(const std::string& email) const
{
    for (const auto& d : destinataires_)
        if (d.second == email)
            return true;
    return false;
}

// The address identifies a recipient: an empty or known one is refused and the first name given
// for it stays. Names may be empty or repeated.
bool TTableEmailDestinataires::Ajouter(const std::string& nom, const std::string& email)
{
    if (email.empty() || ExisteEmail(email))
        return false;
    destinataires_.emplace_back(nom, email);
    return true;
}

std::string TTableEmailDestinataires::Nom(int32_t i) const
{
    return i >= 0 && i < Nombre() ? destinataires_[static_cast<size_t>(i)].first : std::string();
}

std::string TTableEmailDestinataires::Email(int32_t i) const
{
    return i >= 0 && i < Nombre() ? destinataires_[static_cast<size_t>(i)].second : std::string();
}

// Adds to the recipients already held; call Vider first to replace them. Entries pass through
// Ajouter, so empty and repeated addresses in the tree are dropped.
void TTableEmailDestinataires::Lire(const TProprietes& arbre)
{
    TypeValeurPropriete v;
    if (!arbre.Chercher("EmailsDestinataires", v))
        return;
    const TProprietes& liste = *ValeurEnProprietes(v);
    for (int i = 0; i < liste.Nombre(); ++i) {
        std::string nom;
        TypeValeurPropriete e;
        // Recipients are taken by position; the element name, such as "No0", is not used.
        liste.Element(i, nom, e);
        const TProprietes& destinataire = *ValeurEnProprietes(e);
        std::string n, email;
        LireChaine(destinataire, "Nom", n);
        LireChaine(destinataire, "Email", email);
        Ajouter(n, email);
    }
}

void TTableEmailDestinataires::Ecrire(TProprietes& arbre) const
{
    // The group is written even for an empty list. Below it, each recipient gets its group before
    // its fields: "EmailsDestinataires.No0", then its ".Nom" and ".Email".
    arbre.Definir("EmailsDestinataires", ValeurDeProprietes(Groupe()));
    for (int32_t i = 0; i < Nombre(); ++i) {
        const std::string no = "EmailsDestinataires.No" + std::to_string(i);
        arbre.Ajouter(no, ValeurDeProprietes(Groupe()));
        arbre.Ajouter(no + ".Nom", ValeurDeChaine(Nom(i)));
        arbre.Ajouter(no + ".Email", ValeurDeChaine(Email(i)));
    }
}

// ---- E-mail options --------------------------------------------------------------

void TOptionsEmailCommun::Lire(const TProprietes& arbre)
{
    Destinataires.Lire(arbre);
    LireChaine(arbre, "ContenuMailCommun.ListeEtudiant.Objet", ObjetListeEtudiant);
    LireChaine(arbre, "ContenuMailCommun.ListeEtudiant.Contenu", ContenuListeEtudiant);
    LireChaine(arbre, "ContenuMailCommun.ListeEnseignant.Objet", ObjetListeEnseignant);
    LireChaine(arbre, "ContenuMailCommun.ListeEnseignant.Contenu", ContenuListeEnseignant);
    LireChaine(arbre, "ContenuMailCommun.FicheCours.Objet", ObjetFicheCours);
    LireChaine(arbre, "ContenuMailCommun.FicheCours.Contenu", ContenuFicheCours);
}

void TOptionsEmailCommun::Ecrire(TProprietes& arbre) const
{
    Destinataires.Ecrire(arbre);
    arbre.Ajouter("ContenuMailCommun", ValeurDeProprietes(Groupe()));
    // Pairs of relative path and text, which must match the paths in Lire; a text written under
    // another path would not be found again. The pointers refer to members and are used within
    // this call only.
    const std::pair<const char*, const std::string*> contenus[3][2] = {
        {{"ListeEtudiant.Objet", &ObjetListeEtudiant}, {"ListeEtudiant.Contenu", &ContenuListeEtudiant}},
        {{"ListeEnseignant.Objet", &ObjetListeEnseignant}, {"ListeEnseignant.Contenu", &ContenuListeEnseignant}},
        {{"FicheCours.Objet", &ObjetFicheCours}, {"FicheCours.Contenu", &ContenuFicheCours}},
    };
    // The three subgroups go in first, as the texts below are added by paths that pass through
    // them.
    for (const char* groupe : {"ListeEtudiant", "ListeEnseignant", "FicheCours"})
        arbre.Ajouter(std::string("ContenuMailCommun.") + groupe, ValeurDeProprietes(Groupe()));
    for (const auto& g : contenus)
        for (const auto& [chemin, texte] : g)
            arbre.Ajouter(std::string("ContenuMailCommun.") + chemin, ValeurDeChaine(*texte));
}

// ---- Common print options -------------------------------------------------------

TOptionsImpressionCommun::TOptionsImpressionCommun() : Repertoire(platform::dataFolder() + "PDF")
{
    // Resource choices start as true, so one missing from the settings reads as chosen.
    choix_.fill(true);
}

// An index outside 0 to 9 reads as false, and the setter ignores it.
bool TOptionsImpressionCommun::ChoixRessourceCours(int32_t i) const
{
    return i >= 0 && i < 10 && choix_[static_cast<size_t>(i)];
}

void TOptionsImpressionCommun::SetChoixRessourceCours(int32_t i, bool v)
{
    if (i >= 0 && i < 10)
        choix_[static_cast<size_t>(i)] = v;
}

void TOptionsImpressionCommun::Lire(const TProprietes& arbre)
{
    // One value serves both lookups of this method; each use is guarded by its own successful
    // search.
    TypeValeurPropriete v;
    if (arbre.Chercher("OptionsEmail", v))
        OptionsEmail.Lire(*ValeurEnProprietes(v));
    LireBooleen(arbre, "RemonterExceptions", RemonterExceptions);
    LireBooleen(arbre, "ParametresPlanningPerdus", ParametresPlanningPerdus);
    // Choices are stored one by one under their index, "ChoixRessourceCours.0" onwards, so a tree
    // holding just some of them changes just those.
    for (size_t i = 0; i < choix_.size(); ++i)
        LireBooleen(arbre, "ImpCoursDeRessource.ChoixRessourceCours." + std::to_string(i), choix_[i]);
    LireBooleen(arbre, "AlerteImpression.Declencher", AlerteDeclencher);
    if (arbre.Chercher("AlerteImpression.Limite", v))
        AlerteLimite = ValeurEnEntier(v);
    LireChaine(arbre, "Repertoire", Repertoire);
    LireBooleen(arbre, "OptimiserBloc", OptimiserBloc);
}

void TOptionsImpressionCommun::Ecrire(TProprietes& arbre) const
{
    // The e-mail options fill a group of their own, which is then moved into the tree. Their paths
    // are therefore relative to "OptionsEmail", as Lire expects.
    auto email = Groupe();
    OptionsEmail.Ecrire(*email);
    arbre.Ajouter("OptionsEmail", ValeurDeProprietes(std::move(email)));
    arbre.Ajouter("RemonterExceptions", ValeurDeBooleen(RemonterExceptions));
    arbre.Ajouter("ParametresPlanningPerdus", ValeurDeBooleen(ParametresPlanningPerdus));
    arbre.Ajouter("ImpCoursDeRessource", ValeurDeProprietes(Groupe()));
    arbre.Ajouter("ImpCoursDeRessource.ChoixRessourceCours", ValeurDeProprietes(Groupe()));
    for (size_t i = 0; i < choix_.size(); ++i)
        arbre.Ajouter("ImpCoursDeRessource.ChoixRessourceCours." + std::to_string(i), ValeurDeBooleen(choix_[i]));
    arbre.Ajouter("AlerteImpression", ValeurDeProprietes(Groupe()));
    arbre.Ajouter("AlerteImpression.Declencher", ValeurDeBooleen(AlerteDeclencher));
    arbre.Ajouter("AlerteImpression.Limite", ValeurDeEntier(AlerteLimite));
    arbre.Ajouter("Repertoire", ValeurDeChaine(Repertoire));
    arbre.Ajouter("OptimiserBloc", ValeurDeBooleen(OptimiserBloc));
}

// ---- Print definition ------------------------------------------------------------

QZ_DEFINIR_CLASSE_FABRIQUE(TDefinitionImpressionClientSW, TDefinitionImpression, new TDefinitionImpressionClientSW())

TDefinitionImpressionClientSW::TDefinitionImpressionClientSW() : options_(std::make_unique<TOptionsImpressionCommun>())
{
}

// Entry names stay and lose their trees. The options become a new object with default values, so a
// pointer or reference to the former one must not be used afterwards.
void TDefinitionImpressionClientSW::Reinitialiser()
{
    for (auto& e : Entrees)
        e.second.reset();
    options_ = std::make_unique<TOptionsImpressionCommun>();
}

bool TDefinitionImpressionClientSW::Ecrire(Stream& flux)
{
    try {
        TProprietes arbre;
        arbre.Ajouter("PropsImpression", ValeurDeProprietes(Groupe()));
        auto communes = Groupe();
        options_->Ecrire(*communes);
        arbre.Ajouter("PropsImpression.PropsImpressionCommunes", ValeurDeProprietes(std::move(communes)));
        // An entry without a name or a tree is left out; on reading, its absence makes the entry
        // empty again. The tree is copied so that the entry keeps its own.
        for (const auto& [nom, entree] : Entrees)
            if (!nom.empty() && entree)
                arbre.Ajouter("PropsImpression." + nom, ValeurDeProprietes(entree->Copier()));
        TSauvegardeurTLV::EcrireTLV(&arbre, flux);
        return true;
    } catch (const std::exception&) {
        // Failure is reported by the result alone; nothing here takes back bytes that had already
        // reached the stream.
        return false;
    }
}

bool TDefinitionImpressionClientSW::Lire(Stream& flux)
{
    // Before 4.0.99 there is nothing to read here: the stream is left untouched and two options
    // are forced on. Version 4.0.99 up to before 5.0.99 goes to LireAncienFormat, and later ones
    // hold a single tree.
    if (Avant(4, 0, 99)) {
        options_->RemonterExceptions = true;
        options_->ParametresPlanningPerdus = true;
        return true;
    }
    if (Avant(5, 0, 99))
        return LireAncienFormat(flux);
    try {
        TProprietes arbre;
        TSauvegardeurTLV::LireTLV(arbre, flux);
        TypeValeurPropriete v;
        // A tree without the group counts as a success and leaves options and entries as they
        // were.
        if (!arbre.Chercher("PropsImpression", v))
            return true;
        TProprietes& props = *ValeurEnProprietes(v);
        TypeValeurPropriete communes;
        if (props.Chercher("PropsImpressionCommunes", communes))
            options_->Lire(*ValeurEnProprietes(communes));
        for (auto& [nom, entree] : Entrees) {
            // Emptied before the search, so an entry missing from the stream does not keep a tree
            // from an earlier load. Names in the stream that match no entry are ignored.
            entree.reset();
            TypeValeurPropriete groupe;
            if (nom.empty() || !props.Chercher(nom, groupe) || groupe.Tag != tvProprietes)
                continue;
            TypeValeurPropriete retire;
            // The node is taken out of the tree and then copied, so that the entry owns a tree
            // that outlives `arbre`.
            props.Supprimer(nom, &retire);
            entree = ValeurEnProprietes(retire)->Copier();
        }
        return true;
    } catch (const std::exception&) {
        // No rollback: options and entries already replaced before the exception keep their new
        // contents.
        return false;
    }
}

bool TDefinitionImpressionClientSW::LireAncienFormat(Stream& flux)
{
    options_->ParametresPlanningPerdus = true;
    bool bon = true;
    // Four trees follow one another, and each must be read to reach the next, even block 1, whose
    // contents find no form. The try lies inside the loop, so a failure in one block makes the
    // result false but still lets the others be attempted.
    for (int32_t bloc = 0; bloc < 4; ++bloc) {
        try {
            TProprietes arbre;
            TSauvegardeurTLV::LireTLV(arbre, flux);
            // Print comes before publish for each kind. Where both lead to the same entry, the
            // publish tree, if present, therefore replaces the print tree.
            for (int32_t genre = 0; genre <= 6; ++genre)
                for (int32_t cible = 0; cible <= 1; ++cible) {
                    const std::string nom = NomAncienneEntree(genre, cible);
                    TypeValeurPropriete retire;
                    if (nom.empty() || !arbre.Existe(nom) || !arbre.Supprimer(nom, &retire))
                        continue;
                    if (retire.Tag == tvProprietes && retire.Proprietes)
                        Classer(bloc, cible, genre, retire.Proprietes->Copier());
                }
        } catch (const std::exception&) {
            bon = false;
        }
    }
    if (!AvantBuild(5, 0, 0, 3)) {
        try {
            TProprietes arbre;
            TSauvegardeurTLV::LireTLV(arbre, flux);
            LireBooleen(arbre, "ProprietesCommunes.RemonterExceptions", options_->RemonterExceptions);
        } catch (const std::exception&) {
            bon = false;
        }
    }
    return bon;
}

// Two lookups: the former block, target and kind give a form name, and that form names the entry
// receiving the tree. A tree with no form or no matching entry is destroyed on return.
void TDefinitionImpressionClientSW::Classer(int32_t bloc, int32_t cible, int32_t genre,
                                            std::unique_ptr<TProprietes> arbre)
{
    const std::string forme = NomAncienFormulaire(bloc, cible, genre);
    if (forme.empty())
        return;
    for (const auto& [nom, formulaire] : Formulaires) {
        if (nom != forme || !formulaire)
            continue;
        for (auto& [entree, tree] : Entrees)
            if (entree == formulaire->Entree) {
                // Takes ownership and replaces a tree the entry already had, so the last one
                // classified wins.
                tree = std::move(arbre);
                return;
            }
        return;
    }
}

// One definition for the whole process, made on the first call and kept until the program ends;
// loading or resetting it affects everyone who uses it.
TDefinitionImpressionClientSW& DefinitionImpressionUtilisateur()
{
    static TDefinitionImpressionClientSW definition;
    return definition;
}

// ---- Former print blocks ---------------------------------------------------------

bool TLectureOldImpression::LireAnciennesImpressions(Stream& flux)
{
    // In the steps below the read stands to the left of `&& bon`, so it runs even after an earlier
    // failure. Swapping the operands would skip the remaining blocks and leave the stream short of
    // its place.
    bool bon = true;
    if (Avant(4, 0, 99))
        bon = EtapeAI(flux) && bon;
    // From 5.0.99 on, neither the first step nor the blocks below are in the stream, so nothing is
    // consumed.
    if (!Avant(5, 0, 99))
        return bon;
    // B: the first two layouts carry no size.
    if (Avant(3, 0, 25))
        bon = SauterBrut(flux, 2620) && bon;
    else if (Avant(3, 0, 26))
        bon = SauterBrut(flux, 2624) && bon;
    else {
        int32_t n = TailleSelonVersion(
            {{3, 1, 3, 2704}, {3, 1, 13, 2744}, {3, 1, 99, 2760}, {4, 0, 11, 2808}, {4, 0, 13, 2812}, {4, 0, 99, 2816}},
            0);
        if (n == 0)
            n = AvantBuild(5, 0, 0, 2) ? 2840 : 2844;
        bon = SauterBloc(flux, n) && bon;
    }
    bon = SauterBloc(flux, 7808) && bon;                   // C
    if (Avant(3, 1, 99))                                    // D
        bon = SauterBloc(flux, 6984) && bon;
    bon = SauterBloc(flux, 4428) && bon;                    // E
    bon = SauterBloc(flux, 604) && bon;                     // F
    bon = SauterBloc(flux, 6) && bon;                       // G
    // The same size serves one or two blocks, the second being present from 3.1.4: version 3.1.3
    // has one of 230 bytes, 3.1.5 two of 230 and 3.1.12 two of 256.
    const int32_t h = Avant(3, 1, 12) ? 230 : 256;          // H
    bon = SauterBloc(flux, h) && bon;
    if (!Avant(3, 1, 4))
        bon = SauterBloc(flux, h) && bon;
    if (Avant(4, 0, 99))                                    // I
        bon = EtapeAI(flux) && bon;
    return bon;
}

bool TLectureOldImpression::LireAnciensTextes(Stream& flux)
{
    // Eight bytes of header: the number of records, then the size of one. An unexpected size makes
    // the method return false with the header already consumed.
    uint8_t tete[8];
    const int32_t attendue = Avant(4, 0, 4) ? 1004 : 0x7D4;
    const bool teteBonne = LireTout(flux, tete, 8) && LireI32(tete + 4) == attendue;
    if (!teteBonne)
        return false;
    int32_t n = LireI32(tete);
    // Kept apart because `n` counts down in the loop, while the recovery below needs the full
    // number.
    const int32_t annonces = n;
    const int32_t taille = LireI32(tete + 4);
    const int64_t debut = flux.Position();
    bool bon = true;
    // One buffer receives each part in turn; the texts are dropped.
    std::vector<uint8_t> tampon(1000);
    while (bon && n > 0) {
        bon = LireTout(flux, tampon.data(), 4) && LireTout(flux, tampon.data(), 1000) &&
              LireTout(flux, tampon.data(), 1000);
        --n;
    }
    if (bon)
        return true;
    if (debut > 0) {
        // Past the whole block, not past the records left (inside it).
        const int64_t cible = debut + static_cast<int64_t>(annonces) * taille;
        // Reaching that position counts as success even though a record could not be read, since
        // what follows the block can still be read.
        return flux.Seek(cible, SeekOrigin::Begin) == cible;
    }
    return false;
}

bool TLectureOldImpression::LireAncienneOption(Stream& flux)
{
    // Older settings have no such block: success without touching the stream.
    if (Avant(3, 1, 99))
        return true;
    return SauterBloc(flux, Avant(4, 0, 99) ? 8 : 10);
}
