/*
 * Shows the server profiles that are in service in a three-column list and offers two actions on
 * the selected one, which are handed to callbacks set by the owner. Actualiser rebuilds a table
 * holding just profile numbers and ranks; cells, hints and buttons look the record up again by
 * number in BaseUtilisateurs whenever they need it. A profile that has since left that base
 * therefore gives empty text and disabled buttons instead of stale data. Grid lines include the
 * header, table indexes don't, so the code converts between the two by subtracting the fixed row.
 */
#include "shell/fenetres/EcrListeSimpleProfilsServeur.h"

#include "messaging/BaseUtilisateurs.h"
#include "runtime/InterfaceUtilisateur.h"
#include "shell/fenetres/EcrListeProfilsServeur.h"
#include "shell/fenetres/TexteQt.h"
#include "ui/base/OLDessinTexte.h"
#include "ui/base/Ressources.h"
#include "ui/base/UtilitairesCouleur.h"
#include "ui/controles/OLSkinPanelTitre.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/grille/OLSkinListe.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

#include <algorithm>

// The handlers and columns are set up before the closing call to Actualiser, which already needs
// the list to exist.
TFrameListeSimpleProfilsServeur::TFrameListeSimpleProfilsServeur(QWidget* parent) : TOLSkinFrame(parent)
{
    setObjectName("FrameListeSimpleProfilsServeur");
    PanelPrincipal = new QWidget(this);
    PanelTitreListe = new TOLSkinPanelTitre(PanelPrincipal);
    PanelTitreListe->SetCaption(" " + TexteCle("ListeSimpleProfilsServeurChoixDuServeur"));
    ListeProfils = new TOLSkinListe(PanelPrincipal);
    PanelBoutons = new QWidget(PanelPrincipal);
    BtnCreerRaccourci = new TOLbsSkinButton(PanelBoutons);
    BtnCreerRaccourci->SetCaption(TexteCleQ("ListeSimpleProfilsServeurCreerRaccourciServeur"));
    BtnLancerServeur = new TOLbsSkinButton(PanelBoutons);
    BtnLancerServeur->SetCaption(TexteCleQ("ListeSimpleProfilsServeurSeConnecter"));
    // Nothing is selected yet; MettreAJourBoutons enables the buttons from the selection handler.
    BtnCreerRaccourci->setEnabled(false);
    BtnLancerServeur->setEnabled(false);
    BtnCreerRaccourci->OnClick = [this](QObject*) { BtnCreerRaccourciClick(); };
    BtnLancerServeur->OnClick = [this](QObject*) { BtnLancerServeurClick(); };

    TRynStringList* l = ListeProfils->Liste;
    l->SetDefaultRowHeight(20);
    l->SetDefaultMinColWidth(5);
    l->SetFixedCols(0);
    ListeProfils->ShowHint = true;
    // The returned painter keeps the bare pointer, so the key must outlive the list; the string
    // literals passed below do.
    const auto entete = [](const char* cle) {
        return [cle](TRynStringList*, int, int, const QRect& r, TListRynDrawState, QPainter& p) {
            p.save();
            QFont f = p.font();
            f.setBold(true);
            p.setFont(f);
            DessinerTexte(p, r, TexteCleQ(cle), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            p.restore();
        };
    };
    const auto cellule = [this](const std::string& nom) {
        return [this, nom](TRynStringList* liste, int, int ligne, const QRect& r, TListRynDrawState etat,
                           QPainter& p) {
            p.save();
            // A selected line keeps the brush the painter arrived with, so its highlight isn't
            // replaced by the secondary colour.
            if (!(etat & gdSelected))
                p.setBrush(VersQColor(TOLSkinListe::CouleurSecondaire(liste)));
            DessinerTexteCellule(p, r, 1, DT_LEFT | DT_SINGLELINE,
                                 VersQString(TexteCellule(nom, ligne - liste->FixedRows())), 2);
            p.restore();
        };
    };
    ListeProfils->AjouterColonne("00", 230, entete("ListeSimpleProfilsServeurListeProfilsServeurLabel"), nullptr,
                                 cellule("00"), nullptr, "");
    ListeProfils->AjouterColonne("01", 300, entete("ListeSimpleProfilsServeurListeProfilsServeurBaseAssociee"),
                                 nullptr, cellule("01"), nullptr, "");
    ListeProfils->AjouterColonne("02", 150, entete("ListeSimpleProfilsServeurListeProfilsServeurAdminist"), nullptr,
                                 cellule("02"), nullptr,
                                 TexteCle("ListeSimpleProfilsServeurEslPrincipalAdministrateurs"));
    for (int n = 1; n <= 3; ++n)
        if (auto* c = l->Colonne(n))
            c->Editable = false;
    l->SetRynOptions(AvecModification);
    l->SetRowCount(1);
    l->SetFixedRows(1);
    ListeProfils->SurSelection = [this](TOLSkinListe*) { MettreAJourBoutons(); };
    ListeProfils->OnDblClick = [this](TOLSkinListe*) {
        if (ListeProfils->Liste->NombreLignesSelectionnees() > 0)
            BtnLancerServeurClick();
    };
    // The column name is handed back through `nom`, and the hint text is the result. Column "01"
    // gives the whole path of the base, where the cell shows the file name alone. On the header n
    // is -1, so TexteCellule returns an empty text.
    ListeProfils->SurAccederHint = [this](TOLSkinListe*, unsigned colonne, unsigned ligne, std::string& nom, int&) {
        nom = ListeProfils->Liste->NomColonneAffichee(static_cast<int>(colonne));
        const int n = static_cast<int>(ligne) - 1;
        if (nom == "01" && n >= 0 && n < static_cast<int>(TablePlanningsEnService.size())) {
            const auto& t = BaseUtilisateurs().ProfilsServeurs;
            const long i = t.Chercher(static_cast<std::uint32_t>(TablePlanningsEnService[static_cast<std::size_t>(n)].NumeroProfil));
            return i >= 0 ? CheminBaseProfil(t.Enregistrement(static_cast<std::size_t>(i))) : std::string();
        }
        return TexteCellule(nom, n);
    };
    ListeProfils->SurAutoriserHint = [](TOLSkinListe*, unsigned, const std::string& nom) { return nom == "01"; };
    // The cursor changes over data lines only: on the header n is negative, and below the last
    // line it reaches the table's size, so both restore the default cursor.
    ListeProfils->OnMouseMove = [this](TOLSkinListe*, int x, int y) {
        TListCoord c;
        ListeProfils->Liste->CelluleAuPoint(x, y, c);
        const int n = c.Y - ListeProfils->Liste->FixedRows();
        const bool surPlanning = c.X >= 0 && n >= 0 && n < static_cast<int>(TablePlanningsEnService.size());
        if (surPlanning)
            ListeProfils->Liste->viewport()->setCursor(CurseurEcran(1));
        else
            ListeProfils->Liste->viewport()->unsetCursor();
    };
    Actualiser();
}

void TFrameListeSimpleProfilsServeur::ConstruirePlanningsEnService()
{
    TablePlanningsEnService.clear();
    const auto& table = BaseUtilisateurs().ProfilsServeurs;
    // The rank counts every profile in name order, including those not in service, so ranks may
    // have gaps: if the first of three profiles is out of service, the two entries kept carry
    // ranks 2 and 3.
    const std::vector<std::size_t> ordre = ProfilsServeursParNom();
    for (std::size_t rang = 0; rang < ordre.size(); ++rang) {
        const TypeProfilServeur& p = table.Enregistrement(ordre[rang]);
        if (ProfilEnService(p))
            TablePlanningsEnService.push_back({static_cast<std::int32_t>(p.Numero()), static_cast<std::int32_t>(rang + 1)});
    }
}

void TFrameListeSimpleProfilsServeur::Actualiser()
{
    ConstruirePlanningsEnService();
    // The cells are drawn from the table on demand, so the repaint is needed even when the number
    // of lines hasn't changed.
    ListeProfils->Liste->DefinirNombreLignes(static_cast<int>(TablePlanningsEnService.size()), 1, 0);
    ListeProfils->Liste->viewport()->update();
}

std::string TFrameListeSimpleProfilsServeur::TexteCellule(const std::string& colonne, int ligne) const
{
    // Painting and hints may ask for a line outside the table, such as -1 for the header; they get
    // an empty text.
    if (ligne < 0 || ligne >= static_cast<int>(TablePlanningsEnService.size()))
        return {};
    const auto& t = BaseUtilisateurs().ProfilsServeurs;
    const long i = t.Chercher(static_cast<std::uint32_t>(TablePlanningsEnService[static_cast<std::size_t>(ligne)].NumeroProfil));
    if (i < 0)
        return {};
    const TypeProfilServeur& p = t.Enregistrement(static_cast<std::size_t>(i));
    if (colonne == "00")
        return p.Nom();
    if (colonne == "01")
        return NomFichierChemin(CheminBaseProfil(p));
    if (colonne == "02")
        return TexteAdministrateursProfil(p.Numero());
    return {};
}

std::uint32_t TFrameListeSimpleProfilsServeur::ProfilSelectionne() const
{
    const int ligne = ListeProfils->Liste->LigneSelectionnee(1) - 1;
    if (ligne < 0 || ligne >= static_cast<int>(TablePlanningsEnService.size()))
        return 0;
    return static_cast<std::uint32_t>(TablePlanningsEnService[static_cast<std::size_t>(ligne)].NumeroProfil);
}

void TFrameListeSimpleProfilsServeur::MettreAJourBoutons()
{
    bool connecter = false, raccourci = false;
    // Exactly one selected line is required, since both actions work on a single profile.
    if (ListeProfils->Liste->NombreLignesSelectionnees() == 1) {
        const auto& t = BaseUtilisateurs().ProfilsServeurs;
        const long i = t.Chercher(ProfilSelectionne());
        if (i >= 0) {
            raccourci = true;
            // The service state is asked again here because the record may have changed since the
            // table was built. In that case the shortcut stays available while connecting doesn't.
            connecter = ProfilEnService(t.Enregistrement(static_cast<std::size_t>(i)));
        }
    }
    BtnLancerServeur->setEnabled(connecter);
    BtnCreerRaccourci->setEnabled(raccourci);
}

void TFrameListeSimpleProfilsServeur::BtnLancerServeurClick()
{
    // A true result abandons the click. The selection is read only after this call, so it reflects
    // whatever state the call leaves.
    if (TerminerSaisie(true))
        return;
    const std::uint32_t n = ProfilSelectionne();
    if (n != 0 && ChoisirPlanning)
        ChoisirPlanning(n);
}

// Follows the same steps as BtnLancerServeurClick, but hands the profile number to the shortcut
// callback.
void TFrameListeSimpleProfilsServeur::BtnCreerRaccourciClick()
{
    if (TerminerSaisie(true))
        return;
    const std::uint32_t n = ProfilSelectionne();
    if (n != 0 && CreerRaccourciProfilServeur)
        CreerRaccourciProfilServeur(n);
}

void TFrameListeSimpleProfilsServeur::resizeEvent(QResizeEvent* e)
{
    // The base class handles the event first; Agencer then places everything from the frame's new
    // size.
    TOLSkinFrame::resizeEvent(e);
    Agencer();
}

void TFrameListeSimpleProfilsServeur::Agencer()
{
    // The frame keeps a margin of 2 pixels on each side; the panels below are placed in
    // PanelPrincipal's own coordinates.
    PanelPrincipal->setGeometry(rect().adjusted(2, 2, -2, -2));
    const int largeur = PanelPrincipal->width(), hauteur = PanelPrincipal->height();
    PanelTitreListe->setGeometry(0, 0, largeur, PanelTitreListe->height());
    PanelBoutons->setGeometry(0, hauteur - 37, largeur, 37);
    BtnCreerRaccourci->move(5, (37 - BtnCreerRaccourci->height()) / 2);
    BtnLancerServeur->move(largeur - 5 - BtnLancerServeur->width(), (37 - BtnLancerServeur->height()) / 2);
    const int haut = PanelTitreListe->height() + 5;
    // The list fills the space between title and buttons, so PanelBoutons must be placed first.
    // With a height of 400 and a title of 30, the buttons start at 363 and the list gets 363 - 35
    // = 328. The floor of 0 avoids a negative height in a very small frame.
    ListeProfils->setGeometry(0, haut, largeur, std::max(PanelBoutons->y() - haut, 0));
    // The first column takes what the others leave, less a scroll bar.
    TRynStringList* l = ListeProfils->Liste;
    const int autres = l->LargeurColonne(2) + 1 + l->LargeurColonne(3) + 1;
    const int barre = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // For a list 800 wide, other columns of 300 and 150 and a bar of 16, the first column gets 800
    // - 452 - 16 = 332. The floor of 5 matches the minimum column width set in the constructor.
    l->FixerLargeurColonne(1, std::max(ListeProfils->width() - autres - barre, 5));
}
