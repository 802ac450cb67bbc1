/*
 * Shows two linked lists: on the left the server profiles that one user administers, on the right
 * the groups with the users assigned to them in the selected profile. Selecting on the left sets
 * PlanningSelectionne and calls Actualiser, which refills plannings_ and lignes_; drawing,
 * selection and mouse gestures then read these two tables by line number. On the right a click on
 * a group adds users, dragging a user's line onto a group's line changes the assignment, and a
 * deletion removes it. These gestures can wait for an answer, so they run in the envois_ group and
 * the lines are rebuilt afterwards.
 */
#include "shell/fenetres/EcrListesAffectationUtilisateurs.h"

#include "messaging/AdministrationUtilisateurs.h"
#include "runtime/InterfaceUtilisateur.h"
#include "runtime/SysUtils.h"
#include "shell/fenetres/EcranSelection.h"
#include "shell/fenetres/EnvoisListe.h"
#include "shell/fenetres/TexteQt.h"
#include "ui/base/ImagesProgramme.h"
#include "ui/base/OLDessinTexte.h"
#include "ui/base/OLPNGImage.h"
#include "ui/controles/OLSkinPanelTitre.h"
#include "ui/grille/OLSkinListe.h"
#include "ui/style/SkinsApplicationQZ.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
namespace ecrlistesaffectationutilisateurs {

constexpr int LargeurGauche = 250;
// Without the grid line: LigneSousPoint counts one pixel more, so a row takes 20 pixels.
constexpr int HauteurLigne = 19;
constexpr TColor CouleurFixe = 0x00E5FFFE; // red 254, green 255, blue 229

// Looks a record up by number without moving the table's current record. The pointer leads into
// the table, or is null when the number is gone, so it should not be kept across a change of the
// table.
template <typename R>
const R* Trouver(const TTableUtilisateurs<R>& t, std::uint32_t numero)
{
    const long i = t.Chercher(numero);
    return i < 0 ? nullptr : &t.Enregistrement(static_cast<std::size_t>(i));
}

// Positions (from 1) in the orders of the tables' indexes: groups and
// server profiles by name (users by code: RangUtilisateur).
std::uint32_t RangGroupe(const TypeGroupeUtilisateurs& g)
{
    // Counts the groups that sort before g, with the number deciding between equal names. For "A"
    // (2), "b" (3) and "B" (7), group 7 gets rank 3, since CompareText finds "b" and "B" equal and
    // 3 is below 7.
    const auto& t = BaseUtilisateurs().Groupes;
    std::uint32_t rang = 1;
    for (std::size_t j = 0; j < t.Nombre(); ++j) {
        const TypeGroupeUtilisateurs& v = t.Enregistrement(j);
        const int c = CompareText(v.Nom, g.Nom);
        if (c < 0 || (c == 0 && v.Numero < g.Numero))
            ++rang;
    }
    return rang;
}

std::vector<const TypeProfilServeur*> ProfilsParNom()
{
    // Collects pointers into the table, so the result holds only while the table is unchanged.
    // Equal names are ordered by number, the same rule as in RangGroupe.
    const auto& t = BaseUtilisateurs().ProfilsServeurs;
    std::vector<const TypeProfilServeur*> v;
    for (std::size_t i = 0; i < t.Nombre(); ++i)
        v.push_back(&t.Enregistrement(i));
    std::stable_sort(v.begin(), v.end(), [](const auto* a, const auto* b) {
        const int c = CompareText(a->Nom(), b->Nom());
        return c < 0 || (c == 0 && a->Numero() < b->Numero());
    });
    return v;
}

void Gras(QPainter& p, bool gras)
{
    QFont f = p.font();
    f.setBold(gras);
    p.setFont(f);
}

void PreparerListe(TOLSkinListe& l)
{
    TRynStringList& r = *l.Liste;
    r.SetDefaultRowHeight(HauteurLigne);
    r.SetDefaultMinColWidth(5);
    r.SetCreateColor(0x00FFFFFF);
    r.SetFixedColor(CouleurFixe);
    r.SetFixedCols(0);
    r.SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect | goThumbTracking);
}

} // namespace ecrlistesaffectationutilisateurs
} // namespace

int LigneSousPoint(int y, int hauteurLigne, int premiereLigne)
{
    return y / (hauteurLigne + 1) + premiereLigne - 1;
}

TFicheListesAffectationUtilisateurs::TFicheListesAffectationUtilisateurs(QWidget* parent,
                                                                         std::function<std::int32_t()> planningOuvert)
    : TOLSkinFrame(parent), planningOuvert_(std::move(planningOuvert))
{
    using namespace ecrlistesaffectationutilisateurs;
    setObjectName("FicheListesAffectationUtilisateurs");
    resize(782, 515);
    PanelPrincipal = new QWidget(this);
    PanelGauche = new QWidget(PanelPrincipal);
    TitreListeProfils = new TOLSkinPanelTitre(PanelGauche);
    TitreListeProfils->SetTypeTitre(EnumTypeTitre::TT_Principal);
    TitreListeProfils->SetAlignment(Qt::AlignLeft);
    ListeProfilsServeur = new TOLSkinListe(PanelGauche);
    PanelDroit = new QWidget(PanelPrincipal);
    PanelTitreUtilisateurs = new TOLSkinPanelTitre(PanelDroit);
    PanelTitreUtilisateurs->SetTypeTitre(EnumTypeTitre::TT_Principal);
    PanelTitreUtilisateurs->SetAlignment(Qt::AlignLeft);
    PanelTitreUtilisateurs->SetBoutonAide(true);
    ListeProfilsUtilEtUtil = new TOLSkinListe(PanelDroit);

    PreparerListe(*ListeProfilsServeur);
    ListeProfilsServeur->Liste->SetRynOptions(0);
    PreparerListe(*ListeProfilsUtilEtUtil);
    ListeProfilsUtilEtUtil->Liste->SetRynOptions(AvecSuppression);
    ListeProfilsUtilEtUtil->SetScrollBars(TScrollStyle::ssVertical);

    // A title that changes height shifts the list below it, so the whole layout is done again.
    for (TOLSkinPanelTitre* t : {TitreListeProfils, PanelTitreUtilisateurs})
        t->SurHauteurChange = [this](TOLCustomPanelTitre*, int, int) { PanelPrincipalPostResize(); };

    // 1. The skin's picture, the gesture state.
    if (const TSkinsApplicationQZ* skins = SkinsApplication(); skins && skins->BitmapSkin("+AjoutItem", 0))
        ImageAjout = *skins->BitmapSkin("+AjoutItem", 0);
    else {
        // Reached when there is no skin or the skin lacks this picture: the program's own resource
        // is used instead.
        DeclarerImagesProgramme();
        ImageAjout = ChargerImageRessource(TClasseImage::Bitmap, "+AjoutItem");
    }
    // Zero stands for "no line" here and for "nothing selected" just below, since lines count from
    // 1 and the handlers test the selected numbers against 0.
    LigneAppuyee = LigneRelachee = 0;
    PlanningSelectionne = GroupeSelectionne = 0;

    // 2. The groups' title.
    PanelTitreUtilisateurs->SetCaption(" " + TexteCle("ListesAffectationUtilisateursAffectationUtilisateursDansLesProfils"));
    PanelTitreUtilisateurs->SetIdentifiantAide("MFicheAffectationUtilisateurs");

    // 3. The columns and the lists' record access.
    ConstruireColonnes();
    TOLSkinListe& lp = *ListeProfilsServeur;
    // Moves no current record: it only tells whether the row stands for a profile that still
    // exists. That is why one function can serve for the first access, the advance and the
    // selection request.
    lp.SurAccederAuPremier = [this](TOLSkinListe* l, TListCoord c) {
        const TPlanningAdministre* p = Planning(c.Y - l->Liste->FixedRows() + 1);
        return p && Trouver(BaseUtilisateurs().ProfilsServeurs, p->NumeroProfil);
    };
    lp.SurAvancer = lp.SurAccederAuPremier;
    lp.SurRequeteSelection = lp.SurAccederAuPremier;
    lp.SurSelection = [this](TOLSkinListe*) { ListeProfilsServeurSurSelection(); };
    TOLSkinListe& lg = *ListeProfilsUtilEtUtil;
    // Groups and users are numbered in separate tables, so EstGroupe must decide where the number
    // is looked up.
    lg.SurAccederAuPremier = [this](TOLSkinListe* l, TListCoord c) {
        const TLigneGroupe* g = LigneGroupe(c.Y - l->Liste->FixedRows() + 1);
        if (!g)
            return false;
        return g->EstGroupe() ? Trouver(BaseUtilisateurs().Groupes, g->Numero) != nullptr
                              : Trouver(BaseUtilisateurs().Utilisateurs, g->Numero) != nullptr;
    };
    lg.SurAvancer = lg.SurAccederAuPremier;
    lg.SurRequeteSelection = lg.SurAccederAuPremier;
    lg.SurSelection = [this](TOLSkinListe*) { ListeProfilsUtilEtUtilSurSelection(); };
    // Run in the envois_ group, as the deletion can wait for an answer.
    lg.SurSuppression = [this](TOLSkinListe*) { LancerEnvoi(envois_, [this] { ListeProfilsUtilEtUtilSurSuppression(); }); };
    lg.SurAccederInfoFantome = [this](TOLSkinListe*, int, int ligne) {
        return ListeProfilsUtilEtUtilSurAccederInfoFantome(ligne);
    };
    // The filter goes on the viewport because in a Qt scroll area that is the widget receiving the
    // mouse events.
    lg.Liste->viewport()->installEventFilter(this);

    // 4. The user whose plannings are listed, then the first refresh.
    if (const TypeUtilisateur* u = BaseUtilisateurs().Utilisateurs.Courant())
        UtilisateurFrame = u->Numero;
    // Needs the columns and UtilisateurFrame to be in place: the first fills the display, the
    // second chooses the plannings.
    Actualiser();
    // The selection handler is run once by hand, so that PlanningSelectionne and the right-hand
    // list agree with whatever line the filled list has selected.
    if (BaseUtilisateurs().ProfilsServeurs.Nombre() > 0)
        ListeProfilsServeurSurSelection();
    PanelPrincipalPostResize();
}

TFicheListesAffectationUtilisateurs::~TFicheListesAffectationUtilisateurs()
{
    // A suspended gesture still uses this frame and its lists, so the fibers are ended first.
    envois_.end();
    ListeProfilsUtilEtUtil->Liste->viewport()->removeEventFilter(this);
}

void TFicheListesAffectationUtilisateurs::ConstruireColonnes()
{
    using namespace ecrlistesaffectationutilisateurs;
    const auto entete = [](TRynStringList*, int, int ligne, const QRect& r, TListRynDrawState, QPainter& p) {
        if (ligne != 0)
            return;
        Gras(p, true);
        (void)r;
    };
    // Captures entete by value, because it is a local of this method and the columns keep the
    // result after the method returns.
    const auto enteteTexte = [entete](const char* cle) {
        return [entete, cle](TRynStringList* l, int c, int ligne, const QRect& r, TListRynDrawState e, QPainter& p) {
            entete(l, c, ligne, r, e, p);
            DessinerTexteCellule(p, r, 1, DT_CENTER, TexteCleQ(cle), 2);
        };
    };

    // The plannings.
    const auto planning = [this](TRynStringList* l, int, int ligne, const QRect& r, TListRynDrawState, QPainter& p) {
        const TPlanningAdministre* pa = Planning(ligne - l->FixedRows() + 1);
        const TypeProfilServeur* profil = pa ? Trouver(BaseUtilisateurs().ProfilsServeurs, pa->NumeroProfil) : nullptr;
        if (!profil)
            return;
        // Bold marks the planning that is open now. The callback is asked at each drawing, so a
        // repaint is enough to follow a change. It may be absent, and number 0 is not taken for an
        // open planning.
        Gras(p, planningOuvert_ && static_cast<std::uint32_t>(planningOuvert_()) == profil->Numero() &&
                    profil->Numero() != 0);
        DessinerTexteCellule(p, r, 1, DT_LEFT, VersQString(profil->Nom()), 2);
    };
    // Existing columns are removed first, so that running this method again replaces them instead
    // of adding duplicates.
    ListeProfilsServeur->Liste->SupprimerColonnes();
    ListeProfilsServeur->AjouterColonne("00", ecrlistesaffectationutilisateurs::LargeurGauche,
                                        enteteTexte("ListesAffectationUtilisateursSupConstNom"), nullptr, planning,
                                        nullptr, "");

    // The groups and their users.
    const auto cellule = [this](TRynStringList* l, int colonne, int ligne, const QRect& r, TListRynDrawState,
                                QPainter& p) {
        // The same procedure serves both columns; the kind of line decides whether it draws a
        // group's title or one user cell.
        const TLigneGroupe* lg = LigneGroupe(ligne - l->FixedRows() + 1);
        if (!lg)
            return;
        const TBaseUtilisateurs& b = BaseUtilisateurs();
        if (lg->EstGroupe()) {
            const TypeGroupeUtilisateurs* g = Trouver(b.Groupes, lg->Numero);
            if (!g)
                return;
            QRect bloc;
            // A group's title spans columns 0 and 1. Whichever of the two cells is being drawn,
            // the whole block is painted, so the text is not cut at the column border.
            l->RectangleBloc(0, ligne, 1, ligne, bloc);
            Gras(p, true);
            p.fillRect(bloc, p.brush());
            // Works on a converted copy with an alpha channel, which the transparent pixels
            // written below need. ImageAjout itself keeps its magenta.
            QImage image = ImageAjout.convertToFormat(QImage::Format_ARGB32);
            // Magenta marks the background of the picture. The mask drops the alpha byte, so the
            // test looks at the colour alone.
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if ((image.pixel(x, y) & 0xFFFFFF) == 0xFF00FF)
                        image.setPixel(x, y, 0);
            p.drawImage(bloc.left() + 4, bloc.top() + 4, image);
            // The 20 pixels on the left leave room for the picture, drawn 4 pixels in.
            DessinerTexteCellule(p, bloc.adjusted(20, 0, 0, 0), 1, DT_LEFT, VersQString(g->Nom), 2);
            return;
        }
        const TypeUtilisateur* u = Trouver(b.Utilisateurs, lg->Numero);
        if (!u)
            return;
        // Set explicitly, as drawing a group's line leaves the painter's font bold.
        Gras(p, false);
        // colonne counts from 0 while NomColonneAffichee counts from 1.
        const bool code = l->NomColonneAffichee(colonne + 1) == "00";
        // The name is the one the users list shows and edits.
        const std::string texte = (std::string(5, ' ') + (code ? u->Code : u->Affichage)).substr(0, code ? 8 : 37);
        // The text starts with five blanks that indent the user under the group. The cuts count
        // them in: 8 leaves 3 characters of code and 37 leaves 32 of name.
        DessinerTexteCellule(p, r, 1, DT_LEFT, VersQString(texte), 2);
    };
    TOLSkinListe& g = *ListeProfilsUtilEtUtil;
    g.Liste->SupprimerColonnes();
    g.AjouterColonne("00", 60, enteteTexte("ListesAffectationUtilisateursSupConstCode"), nullptr, cellule, nullptr, "");
    g.AjouterColonne("01", 150, enteteTexte("ListesAffectationUtilisateursSupConstNom"), nullptr, cellule, nullptr, "");
}

const TFicheListesAffectationUtilisateurs::TPlanningAdministre*
TFicheListesAffectationUtilisateurs::Planning(int ligne) const
{
    // Lines count from 1; one outside the table gives null, which covers the header row and lines
    // noted before a refresh. The pointer is void once plannings_ is refilled.
    return ligne >= 1 && ligne <= static_cast<int>(plannings_.size()) ? &plannings_[static_cast<std::size_t>(ligne - 1)]
                                                                       : nullptr;
}

const TFicheListesAffectationUtilisateurs::TLigneGroupe* TFicheListesAffectationUtilisateurs::LigneGroupe(int ligne) const
{
    // Same rule as Planning. The pointer does not survive Actualiser or
    // ActualiserLignesUtilisateurs, so a caller that may wait must copy the numbers it needs.
    return ligne >= 1 && ligne <= static_cast<int>(lignes_.size()) ? &lignes_[static_cast<std::size_t>(ligne - 1)]
                                                                    : nullptr;
}

// ---- Refresh -------------------------------------------------------------------------

void TFicheListesAffectationUtilisateurs::Actualiser()
{
    using namespace ecrlistesaffectationutilisateurs;
    TBaseUtilisateurs& b = BaseUtilisateurs();
    // 1. The plannings the user administers, in name order.
    plannings_.clear();
    {
        // The inner block limits pu to the search that follows, which moves the current user.
        // EstAdministrateurDuProfil takes only the profile and answers for that user.
        TPositionTableUtilisateurs<TypeUtilisateur> pu(b.Utilisateurs);
        // If the user is no longer in the table, the list of plannings stays empty.
        if (b.TrouverUtilisateurParNumero(UtilisateurFrame)) {
            std::uint32_t rang = 0;
            for (const TypeProfilServeur* p : ProfilsParNom()) {
                // Counted for each profile, administered or not, so ranks may have gaps: with the
                // first and third of three administered, the lines get 1 and 3.
                ++rang;
                if (b.EstAdministrateurDuProfil(p->Numero()))
                    plannings_.push_back({p->Numero(), rang});
            }
        }
    }
    ListeProfilsServeur->Liste->DefinirNombreLignes(static_cast<int>(plannings_.size()), 1, 0);

    // 2. The group lines of the selected planning.
    lignes_.clear();
    // Without a selected planning the right-hand list stays empty. With one, each group gets its
    // line even when nobody is assigned to it.
    if (ListeProfilsServeur->Liste->NombreLignesSelectionnees() > 0) {
        for (std::size_t i = 0; i < b.Groupes.Nombre(); ++i) {
            const TypeGroupeUtilisateurs& g = b.Groupes.Enregistrement(i);
            // The last value is the order within the group. 1 puts the title ahead of its users,
            // whose order starts from 10.
            lignes_.push_back({g.Numero, RangGroupe(g), 1});
        }
        std::stable_sort(lignes_.begin(), lignes_.end(),
                         [](const auto& a, const auto& c) { return a.RangGroupe < c.RangGroupe; });
    }
    // 3. Their users.
    ActualiserLignesUtilisateurs();

    // 4. The plannings' title.
    if (ListeProfilsServeur->Liste->NombreLignesSelectionnees() > 0)
        TitreListeProfils->SetCaption(" " + TexteCle("ListesAffectationUtilisateursConfiguration") + " " +
                                      NomProfilServeur(PlanningSelectionne));
    else
        TitreListeProfils->SetCaption(" " + TexteCle("ListesAffectationUtilisateursSelectionnerConfiguration"));
    ListeProfilsServeur->Liste->viewport()->update();
    ListeProfilsUtilEtUtil->Liste->viewport()->update();
}

void TFicheListesAffectationUtilisateurs::ActualiserLignesUtilisateurs()
{
    using namespace ecrlistesaffectationutilisateurs;
    const TBaseUtilisateurs& b = BaseUtilisateurs();
    // The group lines are kept and only the users are dropped, so this method can also be called
    // alone after users were added. It relies on Actualiser having put the groups in place.
    std::erase_if(lignes_, [](const TLigneGroupe& l) { return !l.EstGroupe(); });
    // Gathered apart until the loop is over. The search below compares Numero alone, so a user's
    // line already in lignes_ could be mistaken for a group with the same number.
    std::vector<TLigneGroupe> utilisateurs;
    for (std::size_t i = 0; i < b.Affectations.Nombre(); ++i) {
        const TypeAffectation& a = b.Affectations.Enregistrement(i);
        // Planning 0 means none is selected, and then no assignment is taken.
        if (a.Profil != PlanningSelectionne || PlanningSelectionne == 0)
            continue;
        const TypeUtilisateur* u = Trouver(b.Utilisateurs, a.Utilisateur);
        // Skips an assignment whose user is no longer in the table, and the internal users.
        if (!u || EstUtilisateurInterne(*u))
            continue;
        const auto groupe = std::find_if(lignes_.begin(), lignes_.end(),
                                         [&](const TLigneGroupe& l) { return l.Numero == a.Groupe; });
        // An assignment to a group that is gone or has no line has nowhere to be shown.
        if (!Trouver(b.Groupes, a.Groupe) || groupe == lignes_.end())
            continue;
        // The user takes the group's rank, which places the line in that group, and 10 plus its
        // own rank as order: rank 3 gives 13, below the title's 1.
        utilisateurs.push_back({u->Numero, groupe->RangGroupe, 10 + RangUtilisateur(*u)});
    }
    lignes_.insert(lignes_.end(), utilisateurs.begin(), utilisateurs.end());
    // By group first, then by order within the group, which gives each title followed by its
    // users.
    std::stable_sort(lignes_.begin(), lignes_.end(), [](const auto& a, const auto& c) {
        return a.RangGroupe != c.RangGroupe ? a.RangGroupe < c.RangGroupe : a.OrdreLigne < c.OrdreLigne;
    });
    ListeProfilsUtilEtUtil->Liste->DefinirNombreLignes(static_cast<int>(lignes_.size()), 1, 0);
    ListeProfilsUtilEtUtil->Liste->viewport()->update();
}

// ---- Selection ---------------------------------------------------------------------------

void TFicheListesAffectationUtilisateurs::ListeProfilsServeurSurSelection()
{
    // The right-hand lines are about to belong to another planning, so their selection is dropped
    // first.
    ListeProfilsUtilEtUtil->Liste->ViderSelection();
    // Reset before the tests: no line, several lines or a vanished profile all leave 0, meaning no
    // planning.
    PlanningSelectionne = 0;
    TRynStringList& l = *ListeProfilsServeur->Liste;
    if (l.NombreLignesSelectionnees() == 1)
        if (const TPlanningAdministre* p = Planning(l.LigneSelectionnee(1)))
            if (ChercherProfilServeurParNumero(p->NumeroProfil))
                PlanningSelectionne = p->NumeroProfil;
    // Comes last because Actualiser reads PlanningSelectionne for both the user lines and the
    // title.
    Actualiser();
}

void TFicheListesAffectationUtilisateurs::ListeProfilsUtilEtUtilSurSelection()
{
    // Stays 0 unless exactly one group line is selected. The click handler relies on it: a click
    // on a user's line adds nobody.
    GroupeSelectionne = 0;
    TRynStringList& l = *ListeProfilsUtilEtUtil->Liste;
    if (l.NombreLignesSelectionnees() == 1)
        if (const TLigneGroupe* g = LigneGroupe(l.LigneSelectionnee(1)); g && g->EstGroupe())
            if (ecrlistesaffectationutilisateurs::Trouver(BaseUtilisateurs().Groupes, g->Numero))
                GroupeSelectionne = g->Numero;
}

// ---- Changes -------------------------------------------------------------------------------

void TFicheListesAffectationUtilisateurs::ListeProfilsUtilEtUtilSurSuppression()
{
    TRynStringList& l = *ListeProfilsUtilEtUtil->Liste;
    // Only a single selected user line is removed; a group's line is ignored.
    if (l.NombreLignesSelectionnees() == 1)
        if (const TLigneGroupe* g = LigneGroupe(l.LigneSelectionnee(1)); g && !g->EstGroupe()) {
            TBaseUtilisateurs& b = BaseUtilisateurs();
            TPositionTableUtilisateurs<TypeAffectation> pa(b.Affectations);
            // The search makes the assignment current, and SupprimerAffectationCourante acts on
            // that record. When it is not found nothing is sent.
            if (b.TrouverAffectation(PlanningSelectionne, g->Numero))
                ::SupprimerAffectationCourante();
        }
    Actualiser();
}

std::string TFicheListesAffectationUtilisateurs::ListeProfilsUtilEtUtilSurAccederInfoFantome(int ligneGrille) const
{
    using namespace ecrlistesaffectationutilisateurs;
    const TLigneGroupe* lg = LigneGroupe(ligneGrille - ListeProfilsUtilEtUtil->Liste->FixedRows() + 1);
    if (!lg)
        return {};
    const TBaseUtilisateurs& b = BaseUtilisateurs();
    if (lg->EstGroupe()) {
        const TypeGroupeUtilisateurs* g = Trouver(b.Groupes, lg->Numero);
        return g ? g->Nom : std::string();
    }
    const TypeUtilisateur* u = Trouver(b.Utilisateurs, lg->Numero);
    // Falls back on the code while the name is blank, as the users list does.
    return !u ? std::string() : u->Affichage.empty() ? u->Code : u->Affichage;
}

void TFicheListesAffectationUtilisateurs::ListeProfilsUtilEtUtilMouseDown(int, int y)
{
    // Only notes the line. The release compares it with its own line to tell a click from a drag.
    LigneAppuyee = LigneSousPoint(y, ecrlistesaffectationutilisateurs::HauteurLigne,
                                  ListeProfilsUtilEtUtil->PremiereLigneVisible());
}

void TFicheListesAffectationUtilisateurs::ListeProfilsUtilEtUtilMouseUp(int x, int y)
{
    using namespace ecrlistesaffectationutilisateurs;
    const QRect interieur = ListeProfilsUtilEtUtil->Liste->geometry();
    // A release outside the list abandons the gesture without any change.
    if (!(y > interieur.top() && y < interieur.top() + interieur.height() && x > interieur.left() &&
          x < interieur.left() + interieur.width()))
        return;
    LigneRelachee = LigneSousPoint(y, HauteurLigne, ListeProfilsUtilEtUtil->PremiereLigneVisible());
    TBaseUtilisateurs& b = BaseUtilisateurs();
    // Two different lines make a drag, the same line a click. Of the drags, only one from a user
    // to a group has an effect.
    if (LigneRelachee != LigneAppuyee) {
        // A user's line dropped on another group's line.
        const TLigneGroupe* appuyee = LigneGroupe(LigneAppuyee);
        const TLigneGroupe* relachee = LigneGroupe(LigneRelachee);
        if (appuyee && !appuyee->EstGroupe() && relachee && relachee->EstGroupe() &&
            Trouver(b.Utilisateurs, appuyee->Numero) && Trouver(b.Groupes, relachee->Numero)) {
            // The numbers are copied because the request may wait; a refresh in the meantime
            // refills lignes_ and leaves both pointers hanging.
            const std::uint32_t utilisateur = appuyee->Numero, groupe = relachee->Numero;
            TPositionTableUtilisateurs<TypeAffectation> pa(b.Affectations);
            // Only a user already assigned in this planning is moved. If the assignment has gone
            // since the press, the drop sends nothing.
            if (b.TrouverAffectation(PlanningSelectionne, utilisateur))
                AffecterUtilisateur(utilisateur, groupe, PlanningSelectionne);
        }
        Actualiser();
        return;
    }
    // A click.
    if (SaisieEnCours()) {
        // A click during an entry serves to end that entry and does not also add users.
        TerminerSaisie(true);
        return;
    }
    // The list has already handled the press and the release, so GroupeSelectionne reflects the
    // line just clicked.
    if (GroupeSelectionne != 0) {
        AjouterUtilisateursProfil(ListeProfilsUtilEtUtil, GroupeSelectionne, PlanningSelectionne);
        // Adding users leaves the groups alone, so rebuilding the user lines is enough.
        ActualiserLignesUtilisateurs();
    }
}

bool TFicheListesAffectationUtilisateurs::eventFilter(QObject* objet, QEvent* e)
{
    // The gestures run after the list has handled the button itself.
    if (!dansSouris_ && objet == ListeProfilsUtilEtUtil->Liste->viewport() &&
        (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease)) {
        // Taken out now, because the event no longer exists when a deferred gesture runs.
        const QPoint p = static_cast<QMouseEvent*>(e)->position().toPoint();
        const bool appui = e->type() == QEvent::MouseButtonPress;
        // The event sent again passes through this same filter. The flag lets it go on to the list
        // instead of starting the gesture over.
        dansSouris_ = true;
        QCoreApplication::sendEvent(objet, e);
        dansSouris_ = false;
        // The press only records a line and can run at once. The release may send a request and
        // wait, so it goes through LancerEnvoi.
        if (appui)
            ListeProfilsUtilEtUtilMouseDown(p.x(), p.y());
        else
            LancerEnvoi(envois_, [this, p] { ListeProfilsUtilEtUtilMouseUp(p.x(), p.y()); });
        // The list has already received the event above; returning true stops Qt from delivering
        // it a second time.
        return true;
    }
    return TOLSkinFrame::eventFilter(objet, e);
}

// ---- Layout --------------------------------------------------------------------------------

void TFicheListesAffectationUtilisateurs::resizeEvent(QResizeEvent* e)
{
    TOLSkinFrame::resizeEvent(e);
    PanelPrincipal->setGeometry(rect());
    // Called directly, since PanelPrincipal is a plain QWidget that reports no resize to this
    // frame.
    PanelPrincipalPostResize();
}

void TFicheListesAffectationUtilisateurs::PanelPrincipalPostResize()
{
    const int hauteur = PanelPrincipal->height();
    // isVisibleTo tells whether the panel would show once its parent does. isVisible would be
    // false during the constructor's layout, before the frame is on screen.
    if (PanelGauche->isVisibleTo(PanelPrincipal)) {
        PanelGauche->setGeometry(0, 0, ecrlistesaffectationutilisateurs::LargeurGauche, hauteur);
        TitreListeProfils->setGeometry(0, 0, ecrlistesaffectationutilisateurs::LargeurGauche,
                                       TitreListeProfils->height());
        // Leaves 5 pixels between the title and the list, as on the right-hand side.
        const int haut = TitreListeProfils->height() + 5;
        ListeProfilsServeur->setGeometry(0, haut, ecrlistesaffectationutilisateurs::LargeurGauche,
                                         PanelGauche->height() - haut);
        ListeProfilsServeur->Liste->FixerLargeurColonne(1, ListeProfilsServeur->LargeurColonneAjustee(1));
    }
    const bool gauche = PanelGauche->isVisibleTo(PanelPrincipal);
    // With the left panel shown, the right one starts after it and a gap of 10 and takes the rest:
    // a frame 782 wide gives x = 260 and a width of 782 - 250 - 10 = 522.
    PanelDroit->setGeometry(gauche ? PanelGauche->x() + PanelGauche->width() + 10 : 0, PanelGauche->y(),
                            width() - PanelGauche->width() - 10, PanelGauche->height());
    PanelTitreUtilisateurs->setGeometry(0, 0, PanelDroit->width(), PanelTitreUtilisateurs->height());
    const int haut = PanelTitreUtilisateurs->height() + 5;
    // This list keeps a fixed width of 300, whatever the panel's width; only its height follows.
    ListeProfilsUtilEtUtil->setGeometry(0, haut, 300, PanelDroit->height() - haut);
    // Columns count from 1 here, so 2 is the name, which is refitted after the list has its new
    // size.
    ListeProfilsUtilEtUtil->Liste->FixerLargeurColonne(2, ListeProfilsUtilEtUtil->LargeurColonneAjustee(2));
}
