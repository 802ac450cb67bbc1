/*
 * Shows the server profiles as a sorted, editable grid with a delete button, and turns each edit
 * into a change of the shared user base. A grid row is mapped to a profile by ProfilLigne, which
 * sorts the table by name at each call, so row numbers hold only until the table changes. The
 * list's callbacks ask for permission first, then entries, clicks and deletions run through
 * LancerEnvoi under envois_. Handlers note the profile's number before opening an entry or a
 * confirmation, find the record again by that number, change a copy, send it and call Actualiser.
 */
#include "shell/fenetres/EcrListeProfilsServeur.h"

#include "messaging/AdministrationUtilisateurs.h"
#include "runtime/InterfaceUtilisateur.h"
#include "runtime/SysUtils.h"
#include "shell/fenetres/EnvoisListe.h"
#include "shell/fenetres/TexteQt.h"
#include "shell/fenetres/VclSaisiePort.h"
#include "ui/base/ImagesProgramme.h"
#include "ui/base/OLDessinTexte.h"
#include "ui/base/OLPNGImage.h"
#include "ui/base/UtilitairesCouleur.h"
#include "ui/controles/OLSkinPanelTitre.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/grille/ChampsSaisie.h"
#include "ui/grille/OLSkinListe.h"

#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace {
namespace ecrlisteprofilsserveur {

// Grid rows 0 and 1 are the headers and row 2 the creation line, so the first profile is at grid
// row 3. Grid rows are converted by subtracting this value.
constexpr int LignesFixes = 3; // two header rows, then the creation line

// A picture on the transparent colour, with that colour made transparent.
QImage ImageTransparente(const QImage& image)
{
    // The conversion gives each pixel an alpha channel that can be set to 0. The comparison masks
    // the alpha out, since an opaque picture has 0xFF there and 0xFFFF00FF would not equal
    // 0xFF00FF.
    QImage t = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x)
            if ((t.pixel(x, y) & 0xFFFFFF) == 0xFF00FF)
                t.setPixel(x, y, 0);
    return t;
}

// The state pictures, 14 x 14: a disc green (published), amber (loaded)
// or grey (stopped) on the transparent colour.
QImage imageEtat(QColor couleur)
{
    // The disc is drawn without antialiasing, so each pixel is either a disc colour or exactly the
    // background. Smoothed edges would mix in the background colour, and ImageTransparente, which
    // looks for the exact value, would leave a fringe.
    QImage image(14, 14, QImage::Format_RGB32);
    image.fill(QColor(0xFF, 0x00, 0xFF));
    QPainter p(&image);
    p.setPen(couleur.darker(150));
    p.setBrush(couleur);
    p.drawEllipse(2, 2, 9, 9);
    return image;
}

void message(const std::string& texte, const std::string& titre = std::string())
{
    AfficherMessage(true, texte, titre, GMStandard, MDBOk);
}

// The list's columns: name, width, keys of the title and of the hint.
struct Colonne {
    // The name is the column's identity: drawing, editing, greying and hints all choose their case
    // by comparing it. A null hint key means the title has no hint.
    const char* nom;
    int largeur;
    const char* cleEntete;
    const char* cleBulle;
};
const Colonne Colonnes[] = {
    {"00", 16, "ListeProfilsServeurEtat", "ListeProfilsServeurEslPrincipalEtatConnexion"},
    {"01", 150, "ListeProfilsServeurLabel", nullptr},
    {"02", 150, "ListeProfilsServeurBaseAssociee", nullptr},
    {"03", 100, "ListeProfilsServeurEcrClientNouveauPoste", nullptr},
    {"04", 60, "ListeProfilsServeurAdminist", "ListeProfilsServeurEslPrincipalAdministrateurs"},
    {"09", 60, "ListeProfilsServeurEcrParametresServeurPortTCP", nullptr},
};

} // namespace ecrlisteprofilsserveur
} // namespace

void DeclarerImagesPlannings()
{
    using namespace ecrlisteprofilsserveur;
    // The static initialiser runs once, so each new frame can call this function without declaring
    // the pictures again.
    static const bool faites = [] {
        DeclarerRessourceImage(TTypeRessourceImage::Bitmap, "PlanningPublie",
                               [] { return imageEtat(QColor(0x20, 0xA0, 0x20)); });
        DeclarerRessourceImage(TTypeRessourceImage::Bitmap, "PlanningCharge",
                               [] { return imageEtat(QColor(0xE0, 0xA0, 0x00)); });
        DeclarerRessourceImage(TTypeRessourceImage::Bitmap, "PlanningNonCharge",
                               [] { return imageEtat(QColor(0xA0, 0xA0, 0xA0)); });
        return true;
    }();
    (void)faites;
}

// ---- Fields of a server profile ---------------------------------------------------

std::string CheminBaseProfil(const TypeProfilServeur& p) { return p.Texte(); }
std::string PosteProfil(const TypeProfilServeur& p) { return p.Texte2(); }

std::uint32_t AdresseIPv4Profil(const TypeProfilServeur& p)
{
    const auto& o = p.Octets;
    return static_cast<std::uint32_t>(o[360]) | static_cast<std::uint32_t>(o[361]) << 8 |
           static_cast<std::uint32_t>(o[362]) << 16 | static_cast<std::uint32_t>(o[363]) << 24;
}

// The two flags are tested in a fixed order by the callers: in service first, then loaded, then
// neither. Swapping the tests would show a published planning as merely loaded whenever both flags
// are set.
bool ProfilCharge(const TypeProfilServeur& p) { return p.Octets[372] != 0; }
bool ProfilEnService(const TypeProfilServeur& p) { return p.Octets[373] != 0; }

std::string TexteHoteProfil(const TypeProfilServeur& p)
{
    if (AdresseIPv4Profil(p) == 0)
        return {};
    char adresse[32];
    std::snprintf(adresse, sizeof adresse, " (%d.%d.%d.%d)", p.Octets[360], p.Octets[361], p.Octets[362],
                  p.Octets[363]);
    return PosteProfil(p) + adresse;
}

std::string NomFichierChemin(const std::string& chemin)
{
    // Both separators are accepted, so "C:\data\plan.db" and "data/plan.db" both give "plan.db". A
    // path without a separator is returned whole, and one ending in a separator gives an empty
    // name.
    const std::size_t i = chemin.find_last_of("\\/");
    return i == std::string::npos ? chemin : chemin.substr(i + 1);
}

// Sorts positions and leaves the table as it is. The sort is stable, so profiles whose names
// compare equal keep their table order and a row leads to the same profile from one call to the
// next.
std::vector<std::size_t> ProfilsServeursParNom()
{
    const auto& t = BaseUtilisateurs().ProfilsServeurs;
    std::vector<std::size_t> ordre(t.Nombre());
    for (std::size_t i = 0; i < ordre.size(); ++i)
        ordre[i] = i;
    std::stable_sort(ordre.begin(), ordre.end(), [&t](std::size_t a, std::size_t b) {
        return CompareText(t.Enregistrement(a).Nom(), t.Enregistrement(b).Nom()) < 0;
    });
    return ordre;
}

std::string TexteAdministrateursProfil(std::uint32_t profil)
{
    TBaseUtilisateurs& b = BaseUtilisateurs();
    TPositionTableUtilisateurs<TypeUtilisateur> pu(b.Utilisateurs);
    std::vector<std::size_t> ordre(b.Utilisateurs.Nombre());
    for (std::size_t i = 0; i < ordre.size(); ++i)
        ordre[i] = i;
    // Users are listed by number, so the order of the codes depends neither on the table's order
    // nor on the codes themselves.
    std::sort(ordre.begin(), ordre.end(), [&b](std::size_t x, std::size_t y) {
        return b.Utilisateurs.Enregistrement(x).Numero < b.Utilisateurs.Enregistrement(y).Numero;
    });
    std::string texte;
    for (std::size_t i : ordre) {
        // The rights tests that follow apply to the user table's current record, so each user has
        // to be made current before being asked about. Supervisors are left out of the text even
        // if they administer the profile.
        b.Utilisateurs.DefinirCourant(i);
        if (b.EstSuperviseur() || !b.EstAdministrateurDuProfil(profil))
            continue;
        if (!texte.empty())
            texte += ", ";
        texte += b.Utilisateurs.Courant()->Code;
    }
    return texte;
}

// ---- The frame -------------------------------------------------------------------------

std::function<bool(QWidget*, std::uint32_t, bool)>& TFrameListeProfilsServeur::EditerAdministrateursProfil()
{
    // One function is shared by all frames and returned by reference, so it can be set from
    // outside. Until then it is empty and EditerAdministrateurs does nothing.
    static std::function<bool(QWidget*, std::uint32_t, bool)> editeur;
    return editeur;
}

TFrameListeProfilsServeur::TFrameListeProfilsServeur(QWidget* parent) : TOLSkinFrame(parent)
{
    using namespace ecrlisteprofilsserveur;
    DeclarerImagesPlannings();
    setObjectName("FrameListeProfilsServeur");
    PanelPrincipal = new QWidget(this);
    PanelTitreListe = new TOLSkinPanelTitre(PanelPrincipal);
    QFont gras = PanelTitreListe->font();
    gras.setBold(true);
    PanelTitreListe->setFont(gras);
    PanelTitreListe->SetCaption(" " + TexteCle("ListeProfilsServeurDefinitionPlannings"));
    ListeProfils = new TOLSkinListe(PanelPrincipal);
    BtnSupprimerPlanning = new TOLbsSkinButton(PanelPrincipal);
    BtnSupprimerPlanning->SetCaption(TexteCleQ("ListeProfilsServeurListeSimpleProfilsServeurSupprimerPlanningSelectionne"));
    BtnSupprimerPlanning->setEnabled(false);
    BtnSupprimerPlanning->OnClick = [this](QObject*) { LancerEnvoi(envois_, [this] { BtnSupprimerPlanningClick(); }); };

    TRynStringList* l = ListeProfils->Liste;
    l->SetDefaultRowHeight(19);
    l->SetDefaultMinColWidth(5);
    l->SetFixedCols(0);
    ListeProfils->ShowHint = true;

    // The closure keeps only the pointer to the key. That is enough because the keys are literals
    // of the Colonnes table and outlive the list.
    const auto entete = [](const char* cle) {
        return [cle](TRynStringList*, int, int ligne, const QRect& r, TListRynDrawState, QPainter& p) {
            // The title, bold and centred, in the first header row: the
            // list draws a line between the two header rows, which a text
            // across both would cross.
            if (ligne != 0)
                return;
            p.save();
            QFont f = p.font();
            f.setBold(true);
            p.setFont(f);
            DessinerTexte(p, r, TexteCleQ(cle), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            p.restore();
        };
    };
    // The column name is captured by value: the closure is called at each painting, long after the
    // loop's local string has gone.
    const auto cellule = [this](const std::string& nom) {
        return [this, nom](TRynStringList*, int, int ligne, const QRect& r, TListRynDrawState etat, QPainter& p) {
            DessinerCellule(nom, ligne, r, etat, p);
        };
    };
    for (const Colonne& c : Colonnes) {
        const std::string nom = c.nom;
        TProcEditionColonne edition;
        if (nom == "01")
            edition = [this](TRynStringList* liste, int, int ligne, TypeToucheDeValidation&, bool& continuer) {
                // Setting continuer to false in each of these handlers tells the list not to go on
                // with its own entry: the handler does the whole edit.
                continuer = false;
                // The last fixed row is the creation line: with 3 fixed rows, grid row 2 creates a
                // profile and row 3 renames the first one.
                EditerNom(ligne, ligne == liste->FixedRows() - 1);
            };
        else if (nom == "03")
            edition = [this](TRynStringList*, int, int ligne, TypeToucheDeValidation&, bool& continuer) {
                continuer = false;
                DissocierPoste(ligne);
            };
        else if (nom == "04")
            edition = [this](TRynStringList*, int, int ligne, TypeToucheDeValidation&, bool& continuer) {
                continuer = false;
                EditerAdministrateurs(ligne);
            };
        else if (nom == "09")
            edition = [this](TRynStringList*, int, int ligne, TypeToucheDeValidation&, bool& continuer) {
                continuer = false;
                EditerPort(ligne);
            };
        const int numero = ListeProfils->AjouterColonne(nom, c.largeur, entete(c.cleEntete), nullptr, cellule(nom),
                                                        edition, c.cleBulle ? TexteCle(c.cleBulle) : std::string());
        // Columns "00" and "02" get no edit handler above, so they are marked as not editable.
        if (!edition)
            if (auto* col = l->Colonne(numero))
                col->Editable = false;
    }
    l->SetRynOptions(AvecCreation | AvecSuppression | AvecModification);
    l->SetRowCount(LignesFixes);
    l->SetFixedRows(LignesFixes);
    l->LibelleCreationCourt = TexteCle("SupConstNouveau1");
    l->LibelleCreationLong = TexteCle("EcrlisteProfilsServeurCliquez");
    l->FixerOrdreSaisieCreation(l->NumeroColonne("01"), 1);

    ListeProfils->SurAccederAuPremier = [this](TOLSkinListe*, TListCoord c) {
        // The creation line and the headers give a negative row here, for which ProfilLigne
        // returns null, so only rows that hold a profile are accepted.
        return ProfilLigne(c.Y - LignesFixes) != nullptr;
    };
    ListeProfils->SurAvancer = ListeProfils->SurAccederAuPremier;
    ListeProfils->SurAccederInfoFantome = [this](TOLSkinListe*, int, int ligne) {
        const TypeProfilServeur* p = ProfilLigne(ligne - LignesFixes);
        return p ? p->Nom() : std::string();
    };
    ListeProfils->SurSelection = [this](TOLSkinListe*) { MettreAJourBoutonSupprimer(); };
    ListeProfils->SurRequeteCreation = [this](TOLSkinListe*, TListCoord) {
        if (PeutCreer())
            return true;
        TBaseUtilisateurs& b = BaseUtilisateurs();
        TPositionTableUtilisateurs<TypeUtilisateur> pu(b.Utilisateurs);
        // The user noted at construction may no longer be in the table. The message then carries
        // an empty code instead of reading a current record that was not found.
        const std::string code = b.TrouverUtilisateurParNumero(UtilisateurFrame) ? b.Utilisateurs.Courant()->Code : "";
        ecrlisteprofilsserveur::message(TexteCle("ListeProfilsServeurLUtilisateur") + " " + code + " " +
                TexteCle("ListeProfilsServeurNetUserUtilisateurNEstPasAdministrateur"));
        return false;
    };
    ListeProfils->SurRequeteModification = [this](TOLSkinListe*, TListCoord c) { return RequeteModification(c.X, c.Y); };
    ListeProfils->SurRequeteSuppression = [this](TOLSkinListe*, TListCoord c) {
        const TypeProfilServeur* p = ProfilLigne(c.Y - LignesFixes);
        // A loaded profile is refused without a message, whereas a missing right is explained to
        // the user. The delete button asks this same callback, so both ways of deleting follow one
        // rule.
        if (!p || ProfilCharge(*p))
            return false;
        if (!EstAdministrateurDe(p->Numero())) {
            RefuserNonAdministrateur();
            return false;
        }
        return true;
    };
    ListeProfils->SurSuppression = [this](TOLSkinListe*) {
        // Selected rows are numbered from 1, so selected row 1 is data row 0. A result of 0 or
        // less is treated as no selection.
        const int ligne = ListeProfils->Liste->LigneSelectionnee(1);
        if (ligne > 0 && ProfilLigne(ligne - 1))
            LancerEnvoi(envois_, [this] { SupprimerPlanningCourant(); });
    };
    l->LanceurSaisie = [this](std::function<void()> saisie) { LancerEnvoi(envois_, std::move(saisie)); };
    ListeProfils->SurTerminerEdition = [](TRynCustomList*) {};
    ListeProfils->SurAccederHint = [this](TOLSkinListe*, unsigned colonne, unsigned ligne, std::string& nom, int&) {
        // The hint's column and row are both one higher than the values expected below: row 1 is
        // data row 0. NomColonneGrille adds 1 to the column again for its own call.
        nom = NomColonneGrille(static_cast<int>(colonne) - 1);
        return TexteHint(nom, static_cast<int>(ligne) - 1);
    };
    // Cell hints are kept to the two columns whose cell shows less than is known: the state is
    // only a picture, and the base shows only its file name while the hint gives the full path.
    ListeProfils->SurAutoriserHint = [](TOLSkinListe*, unsigned, const std::string& nom) {
        return nom == "00" || nom == "02";
    };

    TBaseUtilisateurs& b = BaseUtilisateurs();
    // The number is read once, so later rights tests concern the user who was current when the
    // frame was built, even if the table's current record moves.
    if (const TypeUtilisateur* u = b.Utilisateurs.Courant())
        UtilisateurFrame = u->Numero;
    Actualiser();
}

// Ended in the destructor's body, while the members and child widgets used by the launched entries
// still exist.
TFrameListeProfilsServeur::~TFrameListeProfilsServeur() { envois_.end(); }

// To be called after each change to the profiles. The row count is set before the button is
// updated, since the button's state depends on the selected row and on the profile now found
// there.
void TFrameListeProfilsServeur::Actualiser()
{
    ListeProfils->Liste->DefinirNombreLignes(static_cast<int>(BaseUtilisateurs().ProfilsServeurs.Nombre()), 1, 0);
    ListeProfils->Liste->viewport()->update();
    MettreAJourBoutonSupprimer();
}

// Takes a data row counted from 0 and returns null outside the table, which callers rely on for
// fixed rows and missing selections. The pointer leads into the table itself, so it should not be
// kept across an entry, a message or a change of the table.
const TypeProfilServeur* TFrameListeProfilsServeur::ProfilLigne(int ligne) const
{
    const std::vector<std::size_t> ordre = ProfilsServeursParNom();
    if (ligne < 0 || ligne >= static_cast<int>(ordre.size()))
        return nullptr;
    return &BaseUtilisateurs().ProfilsServeurs.Enregistrement(ordre[static_cast<std::size_t>(ligne)]);
}

int TFrameListeProfilsServeur::LigneDonnees(int ligneGrille) const
{
    return ligneGrille - ecrlisteprofilsserveur::LignesFixes;
}

std::string TFrameListeProfilsServeur::NomColonneGrille(int colonneGrille) const
{
    return ListeProfils->Liste->NomColonneAffichee(colonneGrille + 1);
}

bool TFrameListeProfilsServeur::EstAdministrateurDe(std::uint32_t profil) const
{
    TBaseUtilisateurs& b = BaseUtilisateurs();
    TPositionTableUtilisateurs<TypeUtilisateur> pu(b.Utilisateurs);
    return b.TrouverUtilisateurParNumero(UtilisateurFrame) && b.EstAdministrateurDuProfil(profil);
}

// Creating needs a general right, because no profile exists yet to be administrator of: either a
// supervisor or a user whose record has AutoriseAdministrer.
bool TFrameListeProfilsServeur::PeutCreer() const
{
    TBaseUtilisateurs& b = BaseUtilisateurs();
    TPositionTableUtilisateurs<TypeUtilisateur> pu(b.Utilisateurs);
    return b.TrouverUtilisateurParNumero(UtilisateurFrame) &&
           (b.EstSuperviseur() || b.Utilisateurs.Courant()->AutoriseAdministrer);
}

void TFrameListeProfilsServeur::RefuserNonAdministrateur() const
{
    TBaseUtilisateurs& b = BaseUtilisateurs();
    TPositionTableUtilisateurs<TypeUtilisateur> pu(b.Utilisateurs);
    const std::string code = b.TrouverUtilisateurParNumero(UtilisateurFrame) ? b.Utilisateurs.Courant()->Code : "";
    ecrlisteprofilsserveur::message(TexteCle("ListeProfilsServeurLUtilisateur") + " " + code + " " +
            TexteCle("ListeProfilsServeurNEstPasAdministrateurDuServeur"));
}

// Decides only on the column, the row and the user's right over the profile. Whether the planning
// is loaded or in service is tested by each edit handler, because the answer differs from one
// column to another.
bool TFrameListeProfilsServeur::RequeteModification(int colonneGrille, int ligneGrille)
{
    const std::string nom = NomColonneGrille(colonneGrille);
    const TypeProfilServeur* p = ProfilLigne(LigneDonnees(ligneGrille));
    if (nom == "00" || !p)
        return false;
    if (!EstAdministrateurDe(p->Numero())) {
        RefuserNonAdministrateur();
        return false;
    }
    return true;
}

std::string TFrameListeProfilsServeur::TexteCellule(const std::string& colonne, int ligne) const
{
    const TypeProfilServeur* p = ProfilLigne(ligne);
    if (!p)
        return {};
    if (colonne == "01")
        return p->Nom();
    if (colonne == "02")
        return NomFichierChemin(CheminBaseProfil(*p));
    if (colonne == "03")
        return TexteHoteProfil(*p);
    if (colonne == "04")
        return TexteAdministrateursProfil(p->Numero());
    if (colonne == "09")
        return p->Port();
    // The state column ends here with an empty text, as DessinerCellule draws a picture for it.
    return {};
}

std::string TFrameListeProfilsServeur::TexteHint(const std::string& colonne, int ligne) const
{
    const TypeProfilServeur* p = ProfilLigne(ligne);
    if (!p)
        return {};
    if (colonne == "00")
        return TexteCle(ProfilEnService(*p) ? "ListeProfilsServeurEslPrincipalPlanningChargeEtBaseEnService"
                        : ProfilCharge(*p) ? "ListeProfilsServeurEslPrincipalPlanningArrete"
                                           : "ListeProfilsServeurEslPrincipalPlanningNonCharge");
    if (colonne == "02")
        return CheminBaseProfil(*p);
    // Other columns fall back to the text of the cell, so the hint and the cell agree.
    return TexteCellule(colonne, ligne);
}

// Without rights over the profile, the whole row is grey. Otherwise a planning in service keeps
// only "04" normal, a loaded one keeps "01", "04" and "09", and a stopped one greys just "02" and
// "03". For instance, the port "09" turns grey once the planning is in service.
bool TFrameListeProfilsServeur::CelluleGrisee(const std::string& colonne, int ligne) const
{
    const TypeProfilServeur* p = ProfilLigne(ligne);
    if (!p)
        return false;
    if (!EstAdministrateurDe(p->Numero()))
        return true;
    if (ProfilEnService(*p))
        return colonne != "04";
    if (ProfilCharge(*p))
        return colonne != "01" && colonne != "04" && colonne != "09";
    return colonne == "02" || colonne == "03";
}

void TFrameListeProfilsServeur::DessinerCellule(const std::string& colonne, int ligneGrille, const QRect& r,
                                                TListRynDrawState etat, QPainter& p)
{
    const int ligne = LigneDonnees(ligneGrille);
    const TypeProfilServeur* profil = ProfilLigne(ligne);
    if (!profil)
        return;
    // Font and brush are changed for this cell only. Without the save and the matching restore,
    // the italic and the grey would carry over to the cells painted next.
    p.save();
    QFont police = p.font();
    police.setItalic(ProfilCharge(*profil));
    p.setFont(police);
    // A selected cell keeps the brush it was given, so the selection stays visible on greyed cells
    // too.
    if (!(etat & gdSelected) && CelluleGrisee(colonne, ligne))
        p.setBrush(VersQColor(TOLSkinListe::CouleurSecondaire(ListeProfils->Liste)));
    if (colonne == "00") {
        // The cell is filled first because the picture's background is transparent. The offset of
        // 2 below centres a picture 14 high in a row 19 high, (19 - 14) / 2 rounded down.
        p.fillRect(r, p.brush());
        const char* nom = ProfilEnService(*profil) ? "PlanningPublie"
                          : ProfilCharge(*profil)  ? "PlanningCharge"
                                                   : "PlanningNonCharge";
        p.drawImage(r.left(), r.top() + 2,
                    ecrlisteprofilsserveur::ImageTransparente(ChargerImageRessource(TClasseImage::Bitmap, nom)));
    } else {
        DessinerTexteCellule(p, r, 1, (colonne == "09" ? DT_CENTER : DT_LEFT) | DT_SINGLELINE,
                             VersQString(TexteCellule(colonne, ligne)), 2);
    }
    p.restore();
}

void TFrameListeProfilsServeur::MettreAJourBoutonSupprimer()
{
    TRynStringList* l = ListeProfils->Liste;
    bool actif = false;
    // Applies the conditions of SurRequeteSuppression without its message, since this runs at each
    // selection. With no row or several rows selected, the button is disabled.
    if (l->NombreLignesSelectionnees() == 1) {
        const TypeProfilServeur* p = ProfilLigne(l->LigneSelectionnee(1) - 1);
        actif = p && EstAdministrateurDe(p->Numero()) && !ProfilCharge(*p);
    }
    BtnSupprimerPlanning->setEnabled(actif);
}

// ---- Entries --------------------------------------------------------------------------

void TFrameListeProfilsServeur::EditerNom(int ligneGrille, bool creation)
{
    TBaseUtilisateurs& b = BaseUtilisateurs();
    // For a creation there is no current profile, so the number stays 0 and the name starts empty.
    // A rename of a profile in service is dropped without a message.
    const TypeProfilServeur* courant = creation ? nullptr : ProfilLigne(LigneDonnees(ligneGrille));
    if (!creation && (!courant || ProfilEnService(*courant)))
        return;
    // Number and name are copied before the entry opens. The table may change while the user
    // types, and the pointer could then lead to another record.
    const std::uint32_t numero = courant ? courant->Numero() : 0;
    std::string nom = courant ? courant->Nom() : std::string();
    TypeToucheDeValidation touche = TypeToucheDeValidation::tvRetour;
    const int colonne = ListeProfils->Liste->PositionColonne(ListeProfils->Liste->NumeroColonne("01")) - 1;
    if (!SaisirTexteCellule(ListeProfils->Liste, 0, colonne, ligneGrille, 32, true, creation, ValiderSurRetour, touche,
                            nom))
        return;
    // Spaces at both ends are removed before the checks, so a name made of spaces counts as empty
    // and changes nothing.
    nom = Trim(nom);
    if (nom.empty())
        return;
    {
        TPositionTableUtilisateurs<TypeProfilServeur> pp(b.ProfilsServeurs);
        // A name found under the profile's own number is accepted, so confirming a name unchanged
        // is not taken for a duplicate. For a creation the number is 0, so a profile holding the
        // name under any other number blocks it.
        if (b.TrouverProfilServeurParNom(nom) && b.ProfilsServeurs.Courant()->Numero() != numero) {
            ecrlisteprofilsserveur::message(TexteCle("ListeProfilsServeurEslEditionProfilsServeurNomDejaUtilise"));
            return;
        }
    }
    if (!creation) {
        // Searched again after the entry: if the profile has been removed meanwhile, the rename is
        // abandoned. A copy is changed and handed over, so the table's record is not edited in
        // place here.
        if (!b.TrouverProfilServeurParNumero(numero))
            return;
        TypeProfilServeur p = *b.ProfilsServeurs.Courant();
        p.DefinirNom(nom);
        ModifierProfilServeur(p);
        Actualiser();
        return;
    }
    TypeProfilServeur p = TBaseUtilisateurs::PreparerNouveauProfilServeur();
    p.DefinirNom(nom);
    p.DefinirPort(std::to_string(ChoisirPortLibre(49500)));
    CreerProfilServeur(p);
    // The new profile's number is needed for the assignment, so it is looked up by the name just
    // given. If it is not found, the assignment is skipped and the list is still refreshed.
    if (ChercherProfilServeurParNom(nom)) {
        const std::uint32_t planning = b.ProfilsServeurs.Courant()->Numero();
        TPositionTableUtilisateurs<TypeUtilisateur> pu(b.Utilisateurs);
        TPositionTableUtilisateurs<TypeGroupeUtilisateurs> pg(b.Groupes);
        // A creator who is not a supervisor is put in the administration group for the new
        // planning. The group is looked up by its displayed text, so without a group of that name
        // no assignment is made.
        if (b.TrouverUtilisateurParNumero(UtilisateurFrame) && !b.EstSuperviseur() &&
            ChercherGroupeParNom(TexteCle("GroupeUtilisateursAdministration")))
            AffecterUtilisateur(UtilisateurFrame, b.Groupes.Courant()->Numero, planning);
    }
    Actualiser();
}

void TFrameListeProfilsServeur::EditerPort(int ligneGrille)
{
    TBaseUtilisateurs& b = BaseUtilisateurs();
    const TypeProfilServeur* courant = ProfilLigne(LigneDonnees(ligneGrille));
    if (!courant)
        return;
    // Only a planning in service blocks the port: one that is loaded but not in service can still
    // be changed, in line with what CelluleGrisee shows.
    if (ProfilEnService(*courant)) {
        ecrlisteprofilsserveur::message(TexteCle("ListeProfilsServeurPlanningEnService"),
                                        TexteCle("SupEditeModificationImpossible"));
        return;
    }
    const std::uint32_t numero = courant->Numero();
    const std::string ancien = courant->Port();
    std::string port = ancien;
    QRect r;
    const int colonne = ListeProfils->Liste->PositionColonne(ListeProfils->Liste->NumeroColonne("09")) - 1;
    ListeProfils->Liste->RectangleCellule(colonne, ligneGrille, r);
    if (!SaisirPortRectangle(port, ProtocoleTcp, ListeProfils->Liste->viewport(), r, false))
        return;
    // Spaces are removed before the comparisons, so "49 501" is treated as "49501". Otherwise an
    // unchanged port could look new, or a duplicate could go unnoticed.
    port.erase(std::remove(port.begin(), port.end(), ' '), port.end());
    if (port == ancien)
        return;
    // The profile's own number is skipped, and the first other profile with the same port stops
    // the change before anything is sent.
    for (std::size_t i = 0; i < b.ProfilsServeurs.Nombre(); ++i) {
        const TypeProfilServeur& autre = b.ProfilsServeurs.Enregistrement(i);
        if (autre.Numero() != numero && SameText(autre.Port(), port)) {
            ecrlisteprofilsserveur::message(TexteCle("ListeProfilsServeurEslEditionProfilsServeurPortTCPDejaUtilise"));
            return;
        }
    }
    if (b.TrouverProfilServeurParNumero(numero)) {
        TypeProfilServeur p = *b.ProfilsServeurs.Courant();
        p.DefinirPort(port);
        ModifierProfilServeur(p);
    }
    Actualiser();
}

void TFrameListeProfilsServeur::DissocierPoste(int ligneGrille)
{
    TBaseUtilisateurs& b = BaseUtilisateurs();
    const TypeProfilServeur* courant = ProfilLigne(LigneDonnees(ligneGrille));
    if (!courant)
        return;
    // Stricter than the port: a planning that is merely loaded already blocks this change.
    if (ProfilCharge(*courant)) {
        ecrlisteprofilsserveur::message(TexteCle("ListeProfilsServeurPlanningCharge"),
                                        TexteCle("SupEditeModificationImpossible"));
        return;
    }
    const std::string titre = TexteCle("ListeProfilsServeurEslPrincipalImpossibleModiferPoste");
    const std::string explication = TexteCle("ListeProfilsServeurEslPrincipalExplicationsPosteAssocie");
    // With neither a name nor an address there is nothing to remove, so the explanation is shown
    // alone, without the question.
    if (PosteProfil(*courant).empty() && AdresseIPv4Profil(*courant) == 0) {
        AfficherMessage(true, explication, titre, GMInformation, MDBOk);
        return;
    }
    const std::uint32_t numero = courant->Numero();
    if (AfficherMessage(true, explication + " " + TexteCle("ListeProfilsServeurEslPrincipalVoulezVousSupprimer"), titre,
                        GMConfirmation, MDBYes | MDBNo) != mrYes)
        return;
    if (b.TrouverProfilServeurParNumero(numero)) {
        TypeProfilServeur p = *b.ProfilsServeurs.Courant();
        p.Octets[324] = 0; // Poste: empty
        // Clears bytes 356 to 371, which include the address at 360 to 363. The end is exclusive,
        // so the loaded flag at 372 and the service flag at 373 keep their values.
        std::fill(p.Octets.begin() + 356, p.Octets.begin() + 372, 0);
        ModifierProfilServeur(p);
    }
    Actualiser();
}

void TFrameListeProfilsServeur::EditerAdministrateurs(int ligneGrille)
{
    const TypeProfilServeur* courant = ProfilLigne(LigneDonnees(ligneGrille));
    if (!courant || !EditerAdministrateursProfil())
        return;
    // The list is refreshed only if the editor returns true. The profile is passed by number, so
    // the pointer is not needed once the editor is open.
    if (EditerAdministrateursProfil()(ListeProfils, courant->Numero(), false))
        Actualiser();
}

void TFrameListeProfilsServeur::BtnSupprimerPlanningClick()
{
    TRynStringList* l = ListeProfils->Liste;
    if (l->NombreLignesSelectionnees() != 1)
        return;
    // Rebuilds the grid cell the list would have passed: selected row 1 gives 1 - 1 + 3 = 3, which
    // the callback turns back into data row 0.
    const TListCoord cellule{0, l->LigneSelectionnee(1) - 1 + ecrlisteprofilsserveur::LignesFixes};
    if (ListeProfils->SurRequeteSuppression(ListeProfils, cellule))
        SupprimerPlanningCourant();
}

void TFrameListeProfilsServeur::SupprimerPlanningCourant()
{
    TBaseUtilisateurs& b = BaseUtilisateurs();
    const TypeProfilServeur* p = ProfilLigne(ListeProfils->Liste->LigneSelectionnee(1) - 1);
    if (!p)
        return;
    // Tested again because deletion can be launched after the permission was given, and the
    // planning may have been loaded in between. Here the refusal is explained.
    if (ProfilCharge(*p)) {
        ecrlisteprofilsserveur::message(TexteCle("ListeProfilsServeurImpossibleSupprimerProfilUtilise"));
        return;
    }
    const std::uint32_t numero = p->Numero();
    if (AfficherMessage(true, TexteCle("ListeProfilsServeurConfirmezSuppressionDuServeurSelectionne"), "",
                        GMConfirmation, MDBYes | MDBNo) != mrYes)
        return;
    // SupprimerProfilServeur takes no argument, so the search must come just before it to make the
    // intended profile current.
    if (b.TrouverProfilServeurParNumero(numero))
        SupprimerProfilServeur();
    // The selection is a row number, not a profile. Kept after the deletion, it would point to
    // whichever profile moved into that row.
    ListeProfils->Liste->AnnulerSelection();
    MettreAJourBoutonSupprimer();
    Actualiser();
}

// ---- Layout ----------------------------------------------------------------------------

void TFrameListeProfilsServeur::resizeEvent(QResizeEvent* e)
{
    TOLSkinFrame::resizeEvent(e);
    Agencer();
}

void TFrameListeProfilsServeur::Agencer()
{
    using namespace ecrlisteprofilsserveur;
    PanelPrincipal->setGeometry(rect().adjusted(2, 2, -2, -2));
    const int largeur = PanelPrincipal->width(), hauteur = PanelPrincipal->height();
    PanelTitreListe->setGeometry(0, 0, largeur, PanelTitreListe->height());
    const int titre = PanelTitreListe->height();
    // The 10 pixels are kept free above the button and 5 more come off the list. With a height of
    // 300, a title of 20 and a button of 25, the list runs from 25 to 265 and the button starts at
    // 275. A frame too low for this gives a list of height 0, not a negative one.
    const int disponible = hauteur - titre - 10;
    const int bouton = BtnSupprimerPlanning->height();
    ListeProfils->setGeometry(0, titre + 5, largeur, std::max(disponible - bouton - 5, 0));
    // QRect::right() is the last pixel inside, one less than x plus width, so 1 is added to line
    // the button up with the list's right edge.
    BtnSupprimerPlanning->move(ListeProfils->geometry().right() + 1 - BtnSupprimerPlanning->width(), hauteur - bouton);
    // A column is at least as wide as its title needs, bold and centred
    // (3 pixels more than the text); the name column takes what is left.
    for (const Colonne& c : Colonnes)
        if (std::string_view(c.nom) != "01")
            ListeProfils->Liste->FixerLargeurColonneSelonTitre(c.nom, c.largeur, TexteCleQ(c.cleEntete), 3);
    // Done after the other columns, because the space left for the names depends on their final
    // widths. It never goes below 5, the minimum column width set in the constructor.
    const int n = ListeProfils->Liste->NumeroColonne("01");
    if (n > 0)
        ListeProfils->Liste->FixerLargeurColonne(n, std::max(ListeProfils->LargeurColonneAjusteeParNom("01"), 5));
}
