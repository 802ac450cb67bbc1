/*
 * Shows the user profiles in name order on the left and, for the one selected, its categories of
 * rights and the check boxes of the chosen category on the right. Selecting a profile sets the
 * number shared by the whole frame, picks a category and so shows one box; a click on a right
 * changes a working copy and sends the full set. The group table has a single current record, a
 * cursor that these methods move, so they find their profile by number again before using it.
 * Notifications from the tables lead to one deferred refresh. Sends and cell entries run through
 * LancerEnvoi on envois_, which the destructor ends before anything else.
 */
#include "shell/fenetres/EcrListeProfilsUtilisateurs.h"

#include "messaging/AdministrationUtilisateurs.h"
#include "messaging/BaseUtilisateurs.h"
#include "runtime/InterfaceUtilisateur.h"
#include "runtime/SysUtils.h"
#include "shell/fenetres/EnvoisListe.h"
#include "shell/fenetres/TexteQt.h"
#include "ui/base/OLDessinTexte.h"
#include "ui/controles/OLSkinCheckBox.h"
#include "ui/controles/OLSkinGroupBox.h"
#include "ui/controles/OLSkinPanelTitre.h"
#include "ui/grille/ChampsSaisie.h"
#include "ui/grille/OLSkinListe.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace {

// Number of the profile shown on the right, 0 when there is none. It lives outside the class so
// that GroupeCourantFrame can give it without an instance; the constructor resets it, so two
// frames would share one value.
std::uint32_t groupeCourantFrame = 0;

// Greatest length given to the entry of a profile's name.
constexpr int LongueurNom = 32;
// This width and the sizes below are pixels, used by Disposer, DisposerDetails and the stacking of
// the check boxes.
constexpr int LargeurGauche = 240;
constexpr int Ecart = 10;
constexpr int HauteurDeconnexion = 48;
constexpr int HauteurCase = 18;

TBaseUtilisateurs& base() { return BaseUtilisateurs(); }

// Shows a message with OK as its one button; the callers then give up the change.
void refuser(const std::string& texte) { AfficherMessage(true, texte, "", GMStandard, MDBOk); }

// An answer other than Yes, such as closing the dialog, counts as a refusal.
bool question(const std::string& texte)
{
    return AfficherMessage(true, texte, "", GMConfirmation, MDBYes | MDBNo) == mrYes;
}

// Types other than 0 and 1 all take the consultation text, so the 3 written by the type column
// needs no case of its own.
const char* cleType(std::uint8_t type)
{
    return type == 0 ? "ListeProfilsUtilisateursAdmin"
                     : type == 1 ? "ListeProfilsUtilisateursModif" : "ListeProfilsUtilisateursCons";
}

// Separates the two numberings of categories: types 0 and 1 have seven, counted from 0, while
// other types have five, counted from 1.
bool septCategories(std::uint8_t type) { return type == 0 || type == 1; }

// Boxes, by their index in Boites.
enum : int {
    // The order matters twice: it must match the rows of boites, and BoiteDeCategorie adds a
    // category number to BMatiere or BGeneraliteModif. A box inserted in the middle of a run
    // shifts the categories after it.
    BMatiere, BProf, BDiplome, BSalle, BCours,
    BGeneraliteModif, BMatiereModif, BProfModif, BDiplomeModif, BSalleModif, BCoursModif, BCursusModif,
};

struct TBoite {
    const char* Nom;
    const char* Cle;
};
// Row i describes box i of the enumeration above; its name becomes the widget's object name and
// its key gives the caption.
constexpr TBoite boites[TFicheProfilsUtilisateurs::NombreBoites] = {
    {"GBAutorisationMatiere", "SupConstAutorisationsMatieres"},
    {"GBAutorisationProf", "SupConstAutorisationsEnseignants"},
    {"GBAutorisationDiplome", "SupConstAutorisationDiplomes"},
    {"GBAutorisationSalle", "SupConstAutorisationsSalles"},
    {"GBAutorisationCours", "SupConstAutorisationsCours"},
    {"GBAutorisationGeneraliteModif", "SupConstAutorisationsGeneral"},
    {"GBAutorisationMatiereModif", "SupConstAutorisationsMatiereModif"},
    {"GBAutorisationProfModif", "SupConstAutorisationsProfModif"},
    {"GBAutorisationDiplomeModif", "SupConstAutorisationsDiplomeModif"},
    {"GBAutorisationSalleModif", "SupConstAutorisationsSalles"},
    {"GBAutorisationCoursModif", "SupConstAutorisationsCoursModif"},
    {"GBAutorisationCursusModif", "SupConstAutorisationsCursusModif"},
};

// Category texts: type 0 or 1 by category 0..6; other types use the same
// keys but "SupConstDiplomes2" for the diplomas.
const char* const clesCategories[7] = {"SupConstGeneralites",        "SupConstMati\xE8res2",
                                       "SupConstEnseignants1",       "SupConstDiplomesparties\xE9tudiants",
                                       "SupConstSalles1",            "SupConstCours1",
                                       "SupConstCursusModules"};

// Labels inside boxes: (box, key), placed before the check boxes of the
// entries that follow them.
struct TLibelle {
    int Boite;
    // Compared for equality with the entry about to be placed in the same box. A label whose entry
    // has no check box in that box is not created.
    int AvantEntree;
    const char* Nom;
    const char* Cle;
};
// For example the row with 21 puts its label between the check boxes of entries 20 and 21 in the
// diplomas box.
const TLibelle libelles[] = {
    {BDiplomeModif, 18, "LabelDiplomes", "SupConstDiplomes2"},
    {BDiplomeModif, 21, "LabelTDEtOptions", "SupConstTDEtOptions"},
    {BDiplomeModif, 24, "LabelEtudiants", "EcrLstSelectionEleves"},
    {BSalleModif, 2, "LabelGestionSalles", "EcrListeProfilsUtilisateurGestionSallesCours"},
    {BSalleModif, 27, "LabelSalleModif", "EcrListeProfilsUtilisateurExplication"},
    {BCoursModif, 2, "LabelGestionSalles2", "EcrListeProfilsUtilisateurGestionSallesCours"},
    {BCoursModif, 30, "LabelCoursModif", "EcrListeProfilsUtilisateurExplication"},
};

} // namespace

std::uint32_t GroupeCourantFrame() { return groupeCourantFrame; }

// Cuts the delay sentence in two so that the entry field can stand where the number goes.
std::pair<std::string, std::string> DecouperTexteDelai(const std::string& texte)
{
    // The space before the number is dropped and the one after it is kept, as i + 3 is the last
    // character of the pattern: "after %d minutes" gives "after" and " minutes". Without the
    // pattern the whole text comes first and the second part is empty.
    const std::size_t i = texte.find(" %d ");
    if (i == std::string::npos)
        return {texte, {}};
    return {texte.substr(0, i), texte.substr(i + 3)};
}

int NombreCategories(std::uint8_t type) { return septCategories(type) ? 7 : 5; }

int CategorieDeLigne(std::uint8_t type, int ligne)
{
    if (ligne < 1 || ligne > NombreCategories(type))
        return -1;
    return septCategories(type) ? ligne - 1 : ligne;
}

// Inverse of CategorieDeLigne. It checks no range, so the category must first be made valid for
// the type, as CategorieAMontrer does.
int LigneDeCategorie(std::uint8_t type, int categorie) { return septCategories(type) ? categorie + 1 : categorie; }

// Adapts the category remembered from the last profile to the type of the new one. A remembered 6
// stays 6 for type 1 but becomes 1 for type 3, which ends at 5; a remembered 0 also becomes 1
// there.
int CategorieAMontrer(std::uint8_t type, int memorisee)
{
    if (!septCategories(type))
        return (memorisee == 0 || memorisee > 5) ? 1 : memorisee;
    return memorisee > 6 ? 0 : memorisee;
}

// Withdraws the rights that make no sense without the one just removed. Call it after the new
// value is written to droits: it tests that value, and does nothing when the right was granted or
// has no dependents.
void EffacerDroitsDependants(TypeDroits& droits, int entree)
{
    if (entree == 0 && !droits.ActivationUsageExclusif) {
        droits.PlacementAutomatique = 0;
        droits.RepartirSalles = 0;
    }
    if (entree == 5 && !droits.ConsultationProfs) {
        droits.ConsultationOccProfs = 0;
        droits.ServicesEnseignants = 0;
    }
}

// Describes each check box: object name, entry in the rights, text key and box. The position in
// this table is also the index in CasesACocher and the argument of CaseDroitClick, and the order
// within a box is the order from top to bottom.
const std::vector<TFicheProfilsUtilisateurs::TCaseDroit>& TFicheProfilsUtilisateurs::CasesDroits()
{
    // Some entries, such as 2 or 9, appear in two boxes and so show the same right twice. A few
    // keys are cut into two literals because a hexadecimal escape takes in every hex digit that
    // follows: without the cut, the "d" or "e" after it would join the escape.
    static const std::vector<TCaseDroit> cases = {
        {"SBActiverUsageExclusif1", 0, "SupConstActiverUsageExclusif", BGeneraliteModif},
        {"SBPlacementAutomatique1", 33, "SupConstLancerPlacementAuto", BGeneraliteModif},
        {"SBRepartirSalles1", 34, "EcrListeProfilsUtilisateursRepartirSalles", BGeneraliteModif},
        {"SBActiverServiceWeb1", 35, "SupConstActiverServiceWeb", BGeneraliteModif},
        {"SBActiverEnvoiMails1", 37, "EcrListeProfilsUtilisateursEnvoiMails", BGeneraliteModif},
        {"SBReserversalleModif1", 2, "SupConstReserverDesSallesEnCreantDesCours", BSalleModif},
        {"SBRechercheSalleCoursModif1", 3, "SupConstRechercherDesSallesPourLesCoursExistants", BSalleModif},
        {"SBGestionSalleModif1", 4, "SupConstGererLesSallesPourLesCoursProt\xE9g\xE9s", BSalleModif},
        {"SBReserverSalleCoursModif1", 2, "SupConstReserverDesSallesEnCreantDesCours", BCoursModif},
        {"SBRechercheSalleModif1", 3, "SupConstRechercherDesSallesPourLesCoursExistants", BCoursModif},
        {"SBGestionSalleCoursModif1", 4, "SupConstGererLesSallesPourLesCoursProt\xE9g\xE9s", BCoursModif},
        {"SBConsulterEnseignant1", 5, "SupConstConsulterLesEnseignants", BProf},
        {"SBConsulterOccEnseignant1", 6, "SupConstAcc\xE8"
                                         "derALeurOccupation",
         BProf},
        {"SBAutorisationProf1", 9, "SupConstConsulterLesServicesDesEnseignants", BProf},
        {"SBConsulterCours1", 7, "SupConstConsulterLesCours", BCours},
        {"SBAutorisationMatiere1", 8, "SupConstConsulterLesServicesDesMatieres", BMatiere},
        {"SBServiceMatiere1", 8, "SupConstConsulterServicesMatieres", BMatiereModif},
        {"SBServiceProf1", 9, "SupConstConsulterServicesenseignants", BProfModif},
        {"SBAutorisationDiplome1", 10, "SupConstConsulterLesServicesDesDipl\xF4mes", BDiplome},
        {"SBServiceDiplome1", 10, "SupConstConsulterServicesDesDiplomes", BDiplomeModif},
        {"SBAutorisationSalle1", 11, "SupConstConsulterLesServicesDesSalles", BSalle},
        {"SBVisualisationReservationSalle", 36, "SupConstVisualiserLaR\xE9servationDesSalles", BSalle},
        {"SBAutorisationSalleModif1", 11, "SupConstConsulterLesServicesDesSalles", BSalleModif},
        {"SBCreerMatiere1", 12, "SupConstCreerDesMatieres", BMatiereModif},
        {"SBSupprimerMatiere1", 13, "SupConstSupprimerDesMatieres", BMatiereModif},
        {"SBModifierMatiere1", 14, "SupConstModifierDesMatieres", BMatiereModif},
        {"SBCreerProf1", 15, "SupConstCreerDesEnseignants", BProfModif},
        {"SBSupprimerProf1", 16, "SupConstSupprimerDesEnseignants", BProfModif},
        {"SBModifierProf1", 17, "SupConstModifierDesEnseignants", BProfModif},
        {"SBCreerDiplome1", 18, "SupConstCreerDesDiplomes", BDiplomeModif},
        {"SBSupprimerDiplome1", 19, "SupConstSupprimerDesDiplomes", BDiplomeModif},
        {"SBModifierDiplome1", 20, "SupConstModifierDesDiplomes", BDiplomeModif},
        {"SBCreerTD1", 21, "SupConstCreerDesTDEtOptions", BDiplomeModif},
        {"SBSupprimerTD1", 22, "SupConstSupprimerDesTDEtOptions", BDiplomeModif},
        {"SBModifierTD1", 23, "SupConstModifierDesTD", BDiplomeModif},
        {"SBCreerEleve1", 24, "SupConstCreerDesEtudiants", BDiplomeModif},
        {"SBSupprimerEleve1", 25, "SupConstSupprimerDesEtudiants", BDiplomeModif},
        {"SBModifierEleve1", 26, "SupConstModifierDesEtudiants", BDiplomeModif},
        {"SBCreerSalle1", 27, "SupconstCreerDesSalles", BSalleModif},
        {"SBSupprimerSalle1", 28, "SupConstSupprimerDesSalles", BSalleModif},
        {"SBModifierSalle1", 29, "SupConstModifierDesSalles", BSalleModif},
        {"SBCreerCours1", 30, "SupConstCr\xE9"
                              "erDesCours",
         BCoursModif},
        {"SBSupprimerCours1", 31, "SupConstSupprimerDesCours", BCoursModif},
        {"SBModifierCours1", 32, "SupConstModifierDesCours", BCoursModif},
        {"SBCreerCursus1", 38, "SupConstCr\xE9"
                               "erDesCursusModules",
         BCursusModif},
        {"SBSupprimerCursus1", 39, "SupConstSupprimerDesCursusModules", BCursusModif},
        {"SBModifierCursus1", 40, "SupConstModifierDesCursusModules", BCursusModif},
    };
    return cases;
}

// Gives the box that shows a category, or -1 when the type has no such category. Category 3 gives
// 5 + 3 = 8, BDiplomeModif, for type 1, and 0 + 3 - 1 = 2, BDiplome, for type 3.
int TFicheProfilsUtilisateurs::BoiteDeCategorie(std::uint8_t type, int categorie)
{
    if (septCategories(type))
        return categorie >= 0 && categorie <= 6 ? BGeneraliteModif + categorie : -1;
    return categorie >= 1 && categorie <= 5 ? BMatiere + categorie - 1 : -1;
}

TFicheProfilsUtilisateurs::TFicheProfilsUtilisateurs(QWidget* parent) : TOLSkinFrame(parent)
{
    TBaseUtilisateurs& b = base();
    // Read once here, so the rights tested by the frame are those of the user connected when it
    // was made.
    SuperviseurConnecte = b.EstSuperviseur();
    CategorieMemorisee = 0;
    groupeCourantFrame = 0;
    // The frame moves the cursor of the group table throughout its life; the destructor puts it
    // back here.
    positionInitiale_ = b.Groupes.PositionCourante();

    PanelPrincipal = new QWidget(this);
    PanelGauche = new QWidget(PanelPrincipal);
    TitreListeProfils = new TOLSkinPanelTitre(PanelGauche);
    TitreListeProfils->SetCaption(" " + TexteCle("SupConstProfils_dutilisation2"));
    ListeProfilsUtilisateurs = new TOLSkinListe(PanelGauche);
    PanelDroit = new QWidget(PanelPrincipal);
    PanelTitreAutorisations = new TOLSkinPanelTitre(PanelDroit);
    PanelTitreAutorisations->SetCaption(" " + TexteCle("EcrProfilsUtilisateursAutorisationsProfil"));
    PanelDetailsAutorisations = new QWidget(PanelDroit);
    ListeCategorie = new TOLSkinListe(PanelDetailsAutorisations);

    // The groups' list.
    TRynStringList* l = ListeProfilsUtilisateurs->Liste;
    QFont police("Arial");
    police.setPixelSize(12);
    l->setFont(police);
    l->SetDefaultRowHeight(19);
    l->SetRynOptions(AvecCreation | AvecSuppression | AvecModification);
    l->SetFixedCols(0);
    l->SetFixedRows(2);
    l->LibelleCreationCourt = TexteCle("SupConstNouveau1");
    l->LibelleCreationLong = TexteCle("EcrListeProfilsUtilisateursCliquez");
    // Builds the drawing of a column title. The drawing is called for the other fixed row too,
    // hence the test on row 0, and the title is left out while a creation is under way.
    const auto entete = [](const char* cle) -> TProcDessinColonne {
        return [cle](TRynStringList* liste, int, int ligne, const QRect& r, TListRynDrawState, QPainter& p) {
            if (ligne != 0 || liste->OperationEnCours() == AvecCreation)
                return;
            QFont f = p.font();
            f.setBold(true);
            p.setFont(f);
            DessinerTexteCellule(p, r, 1, DT_CENTER | DT_VCENTER | DT_SINGLELINE, TexteCleQ(cle), 2);
        };
    };
    const auto cellule = [this](int colonne) -> TProcDessinColonne {
        return [this, colonne](TRynStringList* liste, int, int ligne, const QRect& r, TListRynDrawState etat,
                               QPainter& p) {
            // Painting reads the record by its index and leaves the cursor alone, since a repaint
            // can come between two steps of a method that relies on the current record.
            const long i = base().Groupes.Chercher(NumeroGroupeLigne(ligne - liste->FixedRows() + 1));
            if (i < 0)
                return;
            const TypeGroupeUtilisateurs& g = base().Groupes.Enregistrement(static_cast<std::size_t>(i));
            // Administration profiles cannot be edited here, which the secondary colour shows; a
            // selected line keeps the selection's colour.
            if (g.Type == TG_Administration && !(etat & gdSelected))
                p.setBrush(VersQColor(TOLSkinListe::CouleurSecondaire(liste)));
            const std::string texte = colonne == 0 ? g.Nom : TexteCle(cleType(g.Type));
            DessinerTexteCellule(p, r, 1, DT_LEFT | DT_VCENTER | DT_SINGLELINE, VersQString(texte), 2);
        };
    };
    ListeProfilsUtilisateurs->AjouterColonne(
        "00", 150, entete("SupConstNom"), nullptr, cellule(0),
        [this](TRynStringList* liste, int colonne, int ligne, TypeToucheDeValidation& touche, bool& continuer) {
            continuer = false;
            TBaseUtilisateurs& b = base();
            // One handler serves both creation and renaming; in a creation numero stays 0 and the
            // entry starts empty.
            const bool creation = ligne == liste->FixedRows() - 1;
            std::uint32_t numero = 0;
            std::string texte;
            if (!creation) {
                numero = NumeroGroupeLigne(ligne - liste->FixedRows() + 1);
                if (!numero || !b.TrouverGroupeParNumero(numero))
                    return;
                texte = b.Groupes.Courant()->Nom;
            }
            if (!SaisirTexteCellule(liste, 0, colonne, ligne, LongueurNom, true, true, ValiderSurRetour, touche,
                                    texte))
                return;
            // Finding a name moves the cursor to its owner, and the second test reads that record:
            // confirming a profile's own name is accepted, while a name held by another profile is
            // refused.
            if (b.TrouverGroupeParNom(texte) && (creation || b.Groupes.Courant()->Numero != numero)) {
                refuser(TexteCle("EcrAdminGroupeDejaExistant"));
                // The search left the cursor on the profile that already has the name; this brings
                // it back to the one being renamed.
                if (!creation)
                    b.TrouverGroupeParNumero(numero);
                return;
            }
            if (creation) {
                // The cursor no longer matters here, since the new profile is described by its
                // name alone.
                CreerGroupeUtilisateurs(texte);
            } else if (b.TrouverGroupeParNumero(numero)) {
                // The request takes a whole record, so the change is made on a copy and the other
                // fields go back as they were. The profile was just found again by number because
                // the cursor moved during the name search; if it is gone, nothing is sent.
                TypeGroupeUtilisateurs g = *b.Groupes.Courant();
                g.Nom = texte;
                ModifierGroupeUtilisateurs(g);
            }
            Actualiser();
        },
        "");
    ListeProfilsUtilisateurs->AjouterColonne(
        "01", 60, entete("SupConstType1"), nullptr, cellule(1),
        [this](TRynStringList* liste, int, int ligne, TypeToucheDeValidation&, bool& continuer) {
            continuer = false;
            TBaseUtilisateurs& b = base();
            // The type is not asked for on the creation line, where no profile exists yet to
            // change.
            if (ligne == liste->FixedRows() - 1)
                return;
            const std::uint32_t numero = NumeroGroupeLigne(ligne - liste->FixedRows() + 1);
            if (!numero || !b.TrouverGroupeParNumero(numero) || b.GroupeCourantAdministrateur())
                return;
            if (!question(TexteCle("EcrListeProfilsUtilisateursConfirmerModification")))
                return;
            b.TrouverGroupeParNumero(numero);
            TypeGroupeUtilisateurs g = *b.Groupes.Courant();
            // Switches between two types: TG_Modification becomes 3 and a profile that is not
            // TG_Modification becomes it. Administration profiles were turned away above, so they
            // never reach this line.
            g.Type = g.Type == TG_Modification ? 3 : TG_Modification;
            ModifierGroupeUtilisateurs(g);
            // The two types number their categories differently and use different boxes, so the
            // box on show is hidden and the first category selected again.
            MasquerBoites();
            TRynStringList* categories = ListeCategorie->Liste;
            categories->ViderSelection();
            if (categories->RowCount() > categories->FixedRows())
                categories->SelectionnerSeulement({0, categories->FixedRows()});
            ListeCategorieSurSelection();
            Actualiser();
        },
        "");
    l->FixerOrdreSaisieCreation(l->NumeroColonne("00"), 1);
    // The list brackets its own walks with these two calls. A stack, rather than one saved
    // position, lets such walks nest, the last one saved being the first restored.
    ListeProfilsUtilisateurs->SurSauverPointeurs = [this](TOLSkinListe*) {
        pile_.push_back(base().Groupes.PositionCourante());
    };
    ListeProfilsUtilisateurs->SurRestaurerPointeurs = [this](TOLSkinListe*) {
        // A restore without a matching save leaves the cursor where it is.
        if (pile_.empty())
            return;
        base().Groupes.DefinirCourant(pile_.back());
        pile_.pop_back();
    };
    // Starts a walk over the lines and notes the line reached, which SurAvancer then increases;
    // the two must be called in this order. The walk follows the name order of the screen, not the
    // order of the table.
    ListeProfilsUtilisateurs->SurAccederAuPremier = [this](TOLSkinListe* s, TListCoord c) {
        ligneAccedee_ = c.Y - s->Liste->FixedRows() + 1;
        base().TrouverGroupeParNumero(NumeroGroupeLigne(ligneAccedee_));
        return true;
    };
    ListeProfilsUtilisateurs->SurAvancer = [this](TOLSkinListe*, TListCoord) {
        base().TrouverGroupeParNumero(NumeroGroupeLigne(++ligneAccedee_));
        return true;
    };
    ListeProfilsUtilisateurs->SurAccederInfoFantome = [this](TOLSkinListe* s, int, int) -> std::string {
        const long i = base().Groupes.Chercher(NumeroGroupeLigne(s->Liste->LigneSelectionnee(1)));
        return i < 0 ? std::string() : base().Groupes.Enregistrement(static_cast<std::size_t>(i)).Nom;
    };
    ListeProfilsUtilisateurs->SurSelection = [this](TOLSkinListe*) { ListeProfilsUtilisateursSurSelection(); };
    // Renaming and deleting are subject to the same conditions, so one check answers both
    // requests.
    const auto requete = [this](TOLSkinListe* s, TListCoord c) {
        return ListeProfilsUtilisateursSurRequeteModification(c.Y - s->Liste->FixedRows() + 1);
    };
    ListeProfilsUtilisateurs->SurRequeteModification = requete;
    ListeProfilsUtilisateurs->SurRequeteSuppression = requete;
    ListeProfilsUtilisateurs->SurSuppression = [this](TOLSkinListe*) {
        LancerEnvoi(envois_, [this] { ListeProfilsUtilisateursSurSuppression(); });
    };
    // Cell entries started by the list run in the same group as the other sends, so the destructor
    // ends them too.
    ListeProfilsUtilisateurs->Liste->LanceurSaisie = [this](std::function<void()> saisie) {
        LancerEnvoi(envois_, std::move(saisie));
    };

    // The categories' list.
    TRynStringList* lc = ListeCategorie->Liste;
    lc->setFont(police);
    lc->SetDefaultRowHeight(19);
    // The categories are fixed: this list is given no creation, deletion or modification option,
    // and its column has no entry handler.
    lc->SetRynOptions(0);
    lc->SetFixedCols(0);
    lc->SetFixedRows(1);
    ListeCategorie->AjouterColonne(
        "0", 132, entete("SupConstCategorie"), nullptr,
        [this](TRynStringList* liste, int, int ligne, const QRect& r, TListRynDrawState, QPainter& p) {
            const long i = base().Groupes.Chercher(groupeCourantFrame);
            if (i < 0)
                return;
            const std::uint8_t type = base().Groupes.Enregistrement(static_cast<std::size_t>(i)).Type;
            const int categorie = CategorieDeLigne(type, ligne - liste->FixedRows() + 1);
            if (categorie < 0)
                return;
            const char* cle = (!septCategories(type) && categorie == 3) ? "SupConstDiplomes2" : clesCategories[categorie];
            DessinerTexteCellule(p, r, 1, DT_LEFT | DT_VCENTER | DT_SINGLELINE, TexteCleQ(cle), 2);
        },
        nullptr, "");
    ListeCategorie->SurSelection = [this](TOLSkinListe*) { ListeCategorieSurSelection(); };

    // The boxes of rights and their check boxes.
    for (int i = 0; i < NombreBoites; ++i) {
        // All the boxes are made once and stay hidden; ListeCategorieSurSelection then shows the
        // one that matches the category.
        Boites[static_cast<std::size_t>(i)] = new TOLSkinGroupBox(PanelDetailsAutorisations);
        Boites[static_cast<std::size_t>(i)]->setObjectName(boites[i].Nom);
        Boites[static_cast<std::size_t>(i)]->SetCaption(TexteCleQ(boites[i].Cle));
        Boites[static_cast<std::size_t>(i)]->hide();
    }
    // Next free height in each box. Labels and check boxes both advance it by 18: in BDiplomeModif
    // the check box of entry 10 is at 20, the first label at 38 and the check box of entry 18 at
    // 56.
    std::array<int, NombreBoites> y{};
    y.fill(20);
    const auto ajouterLibelles = [&](int boite, int entree) {
        for (const TLibelle& t : libelles)
            if (t.Boite == boite && t.AvantEntree == entree) {
                auto* libelle = new QLabel(TexteCleQ(t.Cle), Boites[static_cast<std::size_t>(boite)]);
                libelle->setObjectName(t.Nom);
                libelle->move(10, y[static_cast<std::size_t>(boite)]);
                libelle->adjustSize();
                y[static_cast<std::size_t>(boite)] += HauteurCase;
            }
    };
    for (std::size_t i = 0; i < CasesDroits().size(); ++i) {
        const TCaseDroit& d = CasesDroits()[i];
        // Must come before the check box takes its height, or the label would end up under the
        // entry it introduces.
        ajouterLibelles(d.Boite, d.Entree);
        auto* c = new TOLSkinCheckBox(Boites[static_cast<std::size_t>(d.Boite)]);
        c->setObjectName(d.Nom);
        c->SetCaption(VersQString(" " + TexteCle(d.Cle)));
        c->move(16, y[static_cast<std::size_t>(d.Boite)]);
        c->resize(300, HauteurCase - 2);
        y[static_cast<std::size_t>(d.Boite)] += HauteurCase;
        // Captures the index rather than the description, as CaseDroitClick needs both the widget
        // and its row in CasesDroits.
        c->OnClick = [this, i](QObject*) { LancerEnvoi(envois_, [this, i] { CaseDroitClick(i); }); };
        // Added in table order, which keeps CasesACocher[i] paired with CasesDroits()[i].
        CasesACocher.push_back(c);
    }

    // The automatic disconnection.
    GBDeconnexionAutomatique = new TOLSkinGroupBox(PanelDetailsAutorisations);
    GBDeconnexionAutomatique->SetCaption(TexteCleQ("EcrListeProfilsUtilisateurDeconnexionAutomatique"));
    CBDeconnexionAutomatique = new TOLSkinCheckBox(GBDeconnexionAutomatique);
    EditDelaiDeconnexion = new QLineEdit(GBDeconnexionAutomatique);
    // The field only displays the delay; typing happens in the entry that EditDelaiDeconnexionEdit
    // opens when the field is clicked.
    EditDelaiDeconnexion->setReadOnly(true);
    EditDelaiDeconnexion->resize(40, 20);
    EditDelaiDeconnexion->installEventFilter(this);
    LabelFinDeconnexionAutomatique = new QLabel(GBDeconnexionAutomatique);
    // A QLabel has no click signal, so its mouse releases are caught by the frame's event filter.
    LabelFinDeconnexionAutomatique->installEventFilter(this);
    const auto [avant, apres] = DecouperTexteDelai(TexteCle("EcrListeProfilsUtilisateurDelaiDeconnexion"));
    CBDeconnexionAutomatique->SetCaption(VersQString(avant));
    CBDeconnexionAutomatique->move(10, 20);
    // Fitted to its text, plus 24 pixels for the box, because DisposerDetails places the delay
    // field against its right edge.
    CBDeconnexionAutomatique->resize(CBDeconnexionAutomatique->fontMetrics().horizontalAdvance(VersQString(avant)) + 24,
                                     HauteurCase);
    LabelFinDeconnexionAutomatique->setText(VersQString(apres));
    LabelFinDeconnexionAutomatique->adjustSize();
    CBDeconnexionAutomatique->OnClick = [this](QObject*) { LancerEnvoi(envois_, [this] { CBDeconnexionAutomatiqueClick(); }); };

    // Stays hidden until Actualiser finds that a profile is chosen.
    PanelDetailsAutorisations->hide();
    // A title band sizes itself to its caption once it is laid out at its
    // width (when the screen shows, or as the profile's name changes): the
    // panes under it follow, or they would stay where a caption wrapped in
    // the band's first width had put them.
    for (TOLSkinPanelTitre* t : {TitreListeProfils, PanelTitreAutorisations})
        t->SurHauteurChange = [this](TOLCustomPanelTitre*, int, int) { Disposer(); };
    // Both subscriptions are registered under this and removed under the same key by the
    // destructor. They defer the refresh instead of rebuilding the lines while the table is still
    // notifying.
    b.Groupes.Abonner(this, [this](TypeGenreModif, std::uint32_t, const TypeGroupeUtilisateurs*) { ActualiserPlusTard(); });
    b.Affectations.Abonner(this, [this](TypeGenreModif, std::uint32_t, const TypeAffectation*) { ActualiserPlusTard(); });
    // The layout comes first because the refresh that follows may select the first profile, which
    // lays out the details from the size of their panel.
    Disposer();
    Actualiser();
}

TFicheProfilsUtilisateurs::~TFicheProfilsUtilisateurs()
{
    // The gestures still under way use the widgets and tables through this, so they end while the
    // frame is intact. The subscriptions go next, then the cursor returns to its first position.
    envois_.end();
    base().Groupes.Desabonner(this);
    base().Affectations.Desabonner(this);
    base().Groupes.DefinirCourant(positionInitiale_);
}

// Groups the notifications: however many arrive before the event loop runs the timer, a single
// refresh follows.
void TFicheProfilsUtilisateurs::ActualiserPlusTard()
{
    if (actualisationPrevue_)
        return;
    actualisationPrevue_ = true;
    // With this as its context, Qt drops the timer if the frame is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the refresh, so that a notification received during it can schedule
        // another.
        actualisationPrevue_ = false;
        Actualiser();
    });
}

// Searches by the object name taken from CasesDroits; nullptr when no check box has it.
TOLSkinCheckBox* TFicheProfilsUtilisateurs::CaseACocher(const std::string& nom) const
{
    for (TOLSkinCheckBox* c : CasesACocher)
        if (c->objectName().toStdString() == nom)
            return c;
    return nullptr;
}

std::uint32_t TFicheProfilsUtilisateurs::NumeroGroupeLigne(int ligne) const
{
    if (ligne < 1 || ligne > static_cast<int>(groupes_.size()))
        return 0;
    return groupes_[static_cast<std::size_t>(ligne - 1)];
}

int TFicheProfilsUtilisateurs::BoiteVisible() const
{
    // isHidden tells whether the box itself was hidden. isVisible would also depend on its parents
    // and would find nothing while the frame is not on screen.
    for (int i = 0; i < NombreBoites; ++i)
        if (!Boites[static_cast<std::size_t>(i)]->isHidden())
            return i;
    return -1;
}

// Puts the cursor on the profile shown on the right. False means that none is chosen or that its
// number is no longer in the table; in that case Courant must not be taken for the shown profile.
bool TFicheProfilsUtilisateurs::RendreCourant()
{
    return groupeCourantFrame != 0 && base().TrouverGroupeParNumero(groupeCourantFrame);
}

// Rebuilds the lines and the right-hand side from the table, without changing the chosen profile
// except for the first selection at the end.
void TFicheProfilsUtilisateurs::Actualiser()
{
    TBaseUtilisateurs& b = base();
    // The lines in name order.
    groupes_.clear();
    for (std::size_t i = 0; i < b.Groupes.Nombre(); ++i)
        groupes_.push_back(b.Groupes.Enregistrement(i).Numero);
    // The numbers were read from the table just above, so both lookups succeed. Names that compare
    // equal keep their table order, which stops such lines from swapping between refreshes.
    std::stable_sort(groupes_.begin(), groupes_.end(), [&b](std::uint32_t x, std::uint32_t y) {
        return CompareText(b.Groupes.Enregistrement(static_cast<std::size_t>(b.Groupes.Chercher(x))).Nom,
                           b.Groupes.Enregistrement(static_cast<std::size_t>(b.Groupes.Chercher(y))).Nom) < 0;
    });
    ListeProfilsUtilisateurs->Liste->DefinirNombreLignes(static_cast<int>(groupes_.size()), 1, 0);
    PanelDetailsAutorisations->setVisible(groupeCourantFrame != 0);
    // The code below moves the cursor to the shown profile. It is put back afterwards, so a
    // refresh does not disturb a caller that was using the current record.
    const std::size_t position = b.Groupes.PositionCourante();
    if (RendreCourant()) {
        const TypeGroupeUtilisateurs& g = *b.Groupes.Courant();
        PanelTitreAutorisations->SetCaption(" " + TexteCle("EcrProfilsUtilisateursAutorisationsDuProfil") + " \"" +
                                            g.Nom + "\" - " + TexteCle("SupConstType1") + " " +
                                            TexteCle(cleType(g.Type)));
        // The number of categories follows the type, which may have changed since the last
        // refresh.
        ListeCategorie->Liste->DefinirNombreLignes(NombreCategories(g.Type), 1, 0);
        ListeCategorie->show();
        ActualiserCases();
    } else {
        PanelTitreAutorisations->SetCaption(" " + TexteCle("EcrProfilsUtilisateursAutorisationsProfil"));
    }
    b.Groupes.DefinirCourant(position);
    PanelTitreAutorisations->update();
    ListeProfilsUtilisateurs->Liste->viewport()->update();
    ListeCategorie->Liste->viewport()->update();
    // Selects the first line once, when profiles are first available. A later empty selection,
    // after a deletion for instance, is left as it is.
    if (!premierGroupeSelectionne_ && !groupes_.empty() && groupeCourantFrame == 0) {
        // Set before the selection handler runs, because that handler calls Actualiser again and
        // would otherwise come back here without end if no profile was chosen.
        premierGroupeSelectionne_ = true;
        TRynStringList* l = ListeProfilsUtilisateurs->Liste;
        l->SelectionnerSeulement({0, l->FixedRows()});
        ListeProfilsUtilisateursSurSelection();
    }
}

// Brings the check boxes and the delay in line with the table. The cursor is left on the shown
// profile.
void TFicheProfilsUtilisateurs::ActualiserCases()
{
    TBaseUtilisateurs& b = base();
    if (!RendreCourant())
        return;
    // Replaces the working copy with the rights in the table, so a change not recorded there
    // disappears from the screen.
    DroitsEdites = DroitsGroupeCourant();
    const bool administration = b.GroupeCourantAdministrateur();
    // Nobody edits an administration profile here. The others are open to the supervisor, and to
    // other users only while the profile is unused.
    const bool editable = !administration && (SuperviseurConnecte || b.GroupeCourantInutilise());
    for (std::size_t i = 0; i < CasesDroits().size(); ++i) {
        const TCaseDroit& d = CasesDroits()[i];
        TOLSkinCheckBox* c = CasesACocher[i];
        // Ticked without the event, or each refresh would send the rights again.
        c->CocherSansEvenement(DroitsEdites.Champ(d.Entree) != 0);
        bool actif = editable;
        // Entry 9 has a check box in two boxes. The one in BProf sits beside the consultation
        // right and depends on it; the one in BProfModif does not.
        if (d.Entree == 9 && d.Boite == BProf)
            actif = actif && DroitsEdites.ConsultationProfs;
        if (d.Entree == 6)
            actif = actif && DroitsEdites.ConsultationProfs;
        // These are the rights that EffacerDroitsDependants clears when exclusive use is
        // withdrawn; they cannot be ticked again before it is granted.
        if (d.Entree == 33 || d.Entree == 34)
            actif = actif && DroitsEdites.ActivationUsageExclusif;
        c->setEnabled(actif);
    }
    const TypeGroupeUtilisateurs& g = *b.Groupes.Courant();
    CBDeconnexionAutomatique->CocherSansEvenement(g.Drapeau);
    EditDelaiDeconnexion->setEnabled(g.Drapeau);
    // The record holds 60 times the number shown: 900 appears as 15. The division drops any
    // remainder, so 90 appears as 1.
    EditDelaiDeconnexion->setText(QString::number(g.Valeur / 60));
}

void TFicheProfilsUtilisateurs::MasquerBoites()
{
    for (TOLSkinGroupBox* boite : Boites)
        boite->hide();
}

// Goes from the profile to its category: finds the number, fills the category list for the type,
// selects a line and hands over to ListeCategorieSurSelection.
void TFicheProfilsUtilisateurs::ListeProfilsUtilisateursSurSelection()
{
    TBaseUtilisateurs& b = base();
    TRynStringList* l = ListeProfilsUtilisateurs->Liste;
    // Cleared first, so that an empty or multiple selection, or a line without a profile, leaves
    // none chosen.
    groupeCourantFrame = 0;
    if (l->NombreLignesSelectionnees() == 1) {
        const std::uint32_t n = NumeroGroupeLigne(l->LigneSelectionnee(1));
        if (n && b.TrouverGroupeParNumero(n))
            groupeCourantFrame = n;
    }
    TRynStringList* lc = ListeCategorie->Liste;
    lc->ViderSelection();
    if (groupeCourantFrame == 0) {
        MasquerBoites();
        // With no profile chosen, this refresh hides the details panel and restores the general
        // title.
        Actualiser();
        return;
    }
    const std::uint8_t type = b.Groupes.Courant()->Type;
    lc->DefinirNombreLignes(NombreCategories(type), 1, 0);
    const int ligne = LigneDeCategorie(type, CategorieAMontrer(type, CategorieMemorisee));
    // Selects the grid row of the remembered category. For type 1 and category 3 the line is 4,
    // and with one fixed row the grid row is 4 + 1 - 1 = 4.
    lc->SelectionnerSeulement({0, ligne + lc->FixedRows() - 1});
    ListeCategorieSurSelection();
}

// Shows the box of the selected category. If the profile cannot be found, all the boxes remain
// hidden.
void TFicheProfilsUtilisateurs::ListeCategorieSurSelection()
{
    MasquerBoites();
    TRynStringList* lc = ListeCategorie->Liste;
    if (!RendreCourant())
        return;
    const std::uint8_t type = base().Groupes.Courant()->Type;
    const int categorie = lc->NombreLignesSelectionnees() > 0 ? CategorieDeLigne(type, lc->LigneSelectionnee(1)) : -1;
    // Kept for the next profile selected; an empty selection does not erase it.
    if (categorie >= 0)
        CategorieMemorisee = static_cast<std::uint8_t>(categorie);
    // Runs before the box is shown, so that its check boxes already carry this profile's rights
    // when they appear.
    Actualiser();
    const int boite = BoiteDeCategorie(type, categorie);
    if (boite >= 0)
        Boites[static_cast<std::size_t>(boite)]->show();
    DisposerDetails();
}

// Says whether the profile of a data line may be renamed or deleted, and tells the user why when
// it may not.
bool TFicheProfilsUtilisateurs::ListeProfilsUtilisateursSurRequeteModification(int ligne)
{
    TBaseUtilisateurs& b = base();
    const std::uint32_t n = NumeroGroupeLigne(ligne);
    if (!n || !b.TrouverGroupeParNumero(n))
        return true;
    if (b.GroupeCourantAdministrateur()) {
        refuser(TexteCle("ListeProfilsUtilisateursImpossibleModifierGroupeAministrateur"));
        return false;
    }
    // A profile in use affects the users who have it, so changing it is left to the supervisor.
    if (!b.GroupeCourantInutilise() && !SuperviseurConnecte) {
        refuser(TexteCle("ListeProfilsUtilisateursImpossibleModifierGroupeUtilise"));
        return false;
    }
    return true;
}

void TFicheProfilsUtilisateurs::ListeProfilsUtilisateursSurSuppression()
{
    TBaseUtilisateurs& b = base();
    TRynStringList* l = ListeProfilsUtilisateurs->Liste;
    const std::uint32_t n = NumeroGroupeLigne(l->LigneSelectionnee(1));
    if (!n || !b.TrouverGroupeParNumero(n))
        return;
    // Copied now because the cursor may be elsewhere by the time the texts are used.
    const std::string nom = b.Groupes.Courant()->Nom;
    // The wording depends on use: deleting a profile in use brings a longer warning in two parts.
    const std::string texte = b.GroupeCourantInutilise()
                                  ? TexteCle("ListeProfilsUtilisateursConfirmerSuppression") + " '" + nom + "'?"
                                  : TexteCle("ListeProfilsUtilisateursConfirmerSuppression2") + " '" + nom + "'.\\crlf\\" +
                                        TexteCle("ListeProfilsUtilisateursConfirmerSuppression3");
    if (!question(texte))
        return;
    // The question can give other code the chance to move the cursor, and the deletion request
    // below is given no number.
    b.TrouverGroupeParNumero(n);
    SupprimerGroupeUtilisateurs();
    // The selection and the shown number are cleared before the refresh, which would otherwise
    // look for the deleted profile.
    l->ViderSelection();
    groupeCourantFrame = 0;
    MasquerBoites();
    Actualiser();
}

// Records one right, the index being the same in CasesACocher and CasesDroits.
void TFicheProfilsUtilisateurs::CaseDroitClick(std::size_t indice)
{
    TBaseUtilisateurs& b = base();
    TOLSkinCheckBox* c = CasesACocher[indice];
    // Administration profiles and disabled check boxes are ignored, so no change is sent for
    // rights the screen shows as fixed.
    if (!RendreCourant() || b.GroupeCourantAdministrateur() || !c->isEnabled())
        return;
    const TCaseDroit& d = CasesDroits()[indice];
    DroitsEdites.Champ(d.Entree) = c->Checked() ? 1 : 0;
    // Done after the new value is written and before sending, so that a right and its dependents
    // leave in the same request.
    EffacerDroitsDependants(DroitsEdites, d.Entree);
    static_cast<void>(EnregistrerDroitsProfil(DroitsEdites));
    // Reads the rights back from the table whatever the send returned: the boxes then show what is
    // recorded, and the dependent ones are enabled or disabled.
    ActualiserCases();
}

void TFicheProfilsUtilisateurs::CBDeconnexionAutomatiqueClick()
{
    TBaseUtilisateurs& b = base();
    if (!RendreCourant())
        return;
    // A copy of the whole record, so that switching the disconnection off keeps the delay for the
    // next time.
    TypeGroupeUtilisateurs g = *b.Groupes.Courant();
    g.Drapeau = CBDeconnexionAutomatique->Checked();
    ModifierGroupeUtilisateurs(g);
    ActualiserCases();
}

// Makes the text after the delay toggle the box, as the caption before it does; the two are halves
// of one sentence.
void TFicheProfilsUtilisateurs::LabelFinDeconnexionAutomatiqueClick()
{
    CBDeconnexionAutomatique->SetChecked(!CBDeconnexionAutomatique->Checked());
}

void TFicheProfilsUtilisateurs::EditDelaiDeconnexionEdit()
{
    TBaseUtilisateurs& b = base();
    // The field is disabled while the disconnection is off, and no delay is asked for then.
    if (!RendreCourant() || !EditDelaiDeconnexion->isEnabled())
        return;
    std::string texte = EditDelaiDeconnexion->text().toStdString();
    TypeToucheDeValidation touche = TypeToucheDeValidation::tvAucune;
    const QRect interieur = EditDelaiDeconnexion->contentsRect();
    // The entry opens over the read-only field and starts from its text; giving it up leaves the
    // record untouched.
    if (!SaisirNombre(EditDelaiDeconnexion, 0, interieur, "0000", false, true, false, ValiderSurRetourOuTabulation,
                      touche, texte, false))
        return;
    int minutes = 0;
    // Empty or non-numeric text and negative numbers are dropped without a message, while 0 is
    // accepted. The cursor is set again because it may have moved during the entry.
    if (!TryStrToInt(Trim(texte), minutes) || minutes < 0 || !RendreCourant())
        return;
    TypeGroupeUtilisateurs g = *b.Groupes.Courant();
    // Converted back to the unit of the record: 15 is stored as 900.
    g.Valeur = static_cast<std::uint32_t>(minutes) * 60;
    ModifierGroupeUtilisateurs(g);
    ActualiserCases();
}

bool TFicheProfilsUtilisateurs::eventFilter(QObject* objet, QEvent* e)
{
    // Acts on the release, and returning true keeps the event from the widget itself.
    if (e->type() == QEvent::MouseButtonRelease) {
        if (objet == EditDelaiDeconnexion) {
            LancerEnvoi(envois_, [this] { EditDelaiDeconnexionEdit(); });
            return true;
        }
        if (objet == LabelFinDeconnexionAutomatique) {
            LabelFinDeconnexionAutomatiqueClick();
            return true;
        }
    }
    // Other events must still reach the base class, or the filtered widgets would stop working
    // normally.
    return TOLSkinFrame::eventFilter(objet, e);
}

void TFicheProfilsUtilisateurs::resizeEvent(QResizeEvent* e)
{
    TOLSkinFrame::resizeEvent(e);
    Disposer();
}

// Places the two panes from the frame's size. It uses nearly all the child widgets, so the
// constructor calls it once they exist.
void TFicheProfilsUtilisateurs::Disposer()
{
    PanelPrincipal->setGeometry(rect());
    const int h = height();
    PanelGauche->setGeometry(0, 0, LargeurGauche, h);
    // At a width of 800, the right pane starts at 250 and is 550 wide; in a frame narrower than
    // 250 its width stops at 0.
    PanelDroit->setGeometry(LargeurGauche + Ecart, 0, std::max(0, width() - LargeurGauche - Ecart), h);
    for (auto [panneau, titre] : {std::pair<QWidget*, TOLSkinPanelTitre*>{PanelGauche, TitreListeProfils},
                                  {PanelDroit, PanelTitreAutorisations}})
        titre->setGeometry(0, 0, panneau->width(), titre->height());
    const int haut = TitreListeProfils->height() + 5;
    ListeProfilsUtilisateurs->setGeometry(0, haut, PanelGauche->width(), std::max(0, h - haut));
    TRynStringList* l = ListeProfilsUtilisateurs->Liste;
    // The name column takes the width the type column leaves, with 5 pixels as the least.
    ListeProfilsUtilisateurs->FixerLargeurColonneGrille(
        0, std::max(5, ListeProfilsUtilisateurs->width() - ListeProfilsUtilisateurs->LargeurHorsColonnes() -
                           l->ColWidths(1)));
    PanelDetailsAutorisations->setGeometry(0, PanelTitreAutorisations->height() + 5, PanelDroit->width(),
                                           std::max(0, h - PanelTitreAutorisations->height() - 5));
    DisposerDetails();
}

// Places the category list, the boxes beside it and the disconnection group below.
void TFicheProfilsUtilisateurs::DisposerDetails()
{
    const int w = PanelDetailsAutorisations->width(), h = PanelDetailsAutorisations->height();
    // With a height of 400, the list gets 400 - 48 - 10 = 342 and the group starts at 352, ending
    // exactly at the bottom.
    const int hauteurListe = GBDeconnexionAutomatique->isHidden() ? h : std::max(0, h - HauteurDeconnexion - Ecart);
    // 160 pixels, or what the longest category name needs in the list's
    // font (its cells keep 1 pixel each side and the text 3 more).
    const QFontMetrics police(ListeCategorie->Liste->font());
    int colonne = 160 - ListeCategorie->LargeurHorsColonnes();
    for (const char* cle : clesCategories)
        colonne = std::max(colonne, police.horizontalAdvance(TexteCleQ(cle)) + 2 * (1 + 3));
    // Measured apart because this text replaces one of clesCategories for the five-category types;
    // the width thus suits both lists and does not jump between profiles.
    colonne = std::max(colonne, police.horizontalAdvance(TexteCleQ("SupConstDiplomes2")) + 2 * (1 + 3));
    ListeCategorie->setGeometry(0, 0, colonne + ListeCategorie->LargeurHorsColonnes(), hauteurListe);
    ListeCategorie->FixerLargeurColonneGrille(0, std::max(5, colonne));
    const int gauche = ListeCategorie->LargeurTotaleColonnes() + Ecart;
    // All the boxes share one place, as one at most is shown at a time. Their height stops at 250
    // even when the list is taller.
    for (TOLSkinGroupBox* boite : Boites)
        boite->setGeometry(gauche, 0, std::max(0, w - gauche), std::min(250, hauteurListe));
    GBDeconnexionAutomatique->setGeometry(0, hauteurListe + Ecart, w, HauteurDeconnexion);
    // QRect::right() is the last pixel inside the rectangle, hence the + 1 to reach the edge; the
    // - 3 then draws the field slightly back over the check box.
    EditDelaiDeconnexion->move(CBDeconnexionAutomatique->geometry().right() + 1 - 3,
                               CBDeconnexionAutomatique->y() - 1);
    // Depends on the field's new position, so it must follow the move above.
    LabelFinDeconnexionAutomatique->move(EditDelaiDeconnexion->geometry().right() + 1 + 2,
                                         CBDeconnexionAutomatique->y() + 1);
}
