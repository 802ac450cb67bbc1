/*
 * Shows the user accounts as an editable grid and turns an edit into a request on the user base.
 * Drawing and editing follow the same path: grid row, data line, user number through table_, then
 * a lookup of the record by that number. Edits act on the user table's current record, so a
 * handler first makes the row's user current, and finds that user again after an entry or a
 * question that may have waited. Actualiser rebuilds table_ in code order; the handlers call it
 * after a change, and the table notifications call it through a deferred, merged refresh. A
 * creation begins with the code, and numeroCree_ then ties the creation line to the new user until
 * the edition ends.
 */
#include "shell/fenetres/EcrListeUtilisateurs.h"

#include "messaging/AdministrationUtilisateurs.h"
#include "messaging/BaseUtilisateurs.h"
#include "runtime/InterfaceUtilisateur.h"
#include "runtime/SysUtils.h"
#include "shell/fenetres/EnvoisListe.h"
#include "shell/fenetres/ImagesAdministration.h"
#include "shell/fenetres/TexteQt.h"
#include "ui/base/OLDessinTexte.h"
#include "ui/base/OLPNGImage.h"
#include "ui/controles/OLSkinPanelTitre.h"
#include "ui/controles/RynPanel.h"
#include "ui/grille/ChampsSaisie.h"
#include "ui/grille/OLSkinListe.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace {
namespace ecrlisteutilisateurs {

// Lengths handed to the cell editors of the code, name and password columns.
constexpr int LongueurCode = 3;
constexpr int LongueurNom = 32;
constexpr int LongueurMotDePasse = 12;

TBaseUtilisateurs& base() { return BaseUtilisateurs(); }

void refuser(const std::string& texte) { AfficherMessage(true, texte, "", GMStandard, MDBOk); }

// The refusal text "<key's text> '<name>' !".
std::string texteAvecNom(const char* cle, const std::string& nom) { return TexteCle(cle) + " '" + nom + "' !"; }

// The entry just ended was validated by its key (not by leaving the field).
bool finNormale() { return (EtatSaisie & SaisieParTouche) && !(EtatSaisie & SaisieQuittee); }

// The supervisor is recognised by code alone. EditerCode therefore must not rename this account:
// under another code it would lose the protections tested with this function.
bool estSuperviseur(const TypeUtilisateur& u) { return u.Code == CODE_SUPERVISEUR; }

// A header cell: bold and centred, only in the header row.
TProcDessinColonne entete(const char* cle)
{
    // The lambda keeps the bare pointer, so cle must live as long as the column does. The keys
    // passed here are string literals held in Titres.
    return [cle](TRynStringList*, int, int ligne, const QRect& r, TListRynDrawState, QPainter& p) {
        // The grid has two fixed rows: row 0 carries the titles and row 1 is the creation line, so
        // the title is left out of row 1.
        if (ligne != 0)
            return;
        QFont f = p.font();
        f.setBold(true);
        p.setFont(f);
        DessinerTexteCellule(p, r, 1, DT_CENTER | DT_VCENTER | DT_SINGLELINE, TexteCleQ(cle), 2);
    };
}

// The list's columns: name, width and key of the title.
const struct {
    // Identifier of the column, used again to find it in NumeroColonne and
    // FixerLargeurColonneSelonTitre.
    const char* nom;
    // Used twice: as the width at creation, then as the base width each time the layout fits the
    // column to its title.
    int largeur;
    const char* cle;
} Titres[] = {{"00", 60, "EcrListeUtilisateursCode"},
              {"01", 160, "ListeUtilisateursSupConstNom"},
              {"02", 32, "ListeUtilisateursSupConstAdministrateurs"},
              {"03", 160, "EcrListeUtilisateursMotDePasse"},
              {"04", 20, "EcrListeUtilisateursV"}};

} // namespace ecrlisteutilisateurs
} // namespace

// Works on a copy, masked in place, so the mask is as long as the value: "ABCD" gives "****".
std::string TexteMotDePasseMasque(const std::string& enClair, bool sansMotDePasse)
{
    if (sansMotDePasse)
        return {};
    std::string texte = enClair;
    for (std::size_t i = 0; i < texte.size() && i < 12; ++i)
        texte[i] = '*';
    return texte;
}

TFicheListeUtilisateurs::TFicheListeUtilisateurs(QWidget* parent) : TOLSkinFrame(parent)
{
    using namespace ecrlisteutilisateurs;
    TBaseUtilisateurs& b = ecrlisteutilisateurs::base();
    // Must be read before the current record moves: the answer concerns the user current now. It
    // is kept for the life of the frame and decides the greying and the refusals.
    SuperviseurConnecte = b.EstSuperviseur();
    DeclarerImagesAdministration();
    CocheVerte = SansFondMagenta(ChargerImageRessource(TClasseImage::Bitmap, "COCHEVERTE"));
    VerrouRouge = SansFondMagenta(ChargerImageRessource(TClasseImage::Bitmap, "VERROUROUGE"));
    // A position in the table, not a user number. It is taken before the first walk of the list
    // and put back by the destructor.
    positionInitiale_ = b.Utilisateurs.PositionCourante();

    PanelPrincipal = new TRynPanel(this);
    PanelPrincipal->SetBevelOuter(bvNone);
    PanelPrincipal->SetBorderWidth(3);
    PanelTitre = new TOLSkinPanelTitre(PanelPrincipal);
    PanelTitre->SetCaption(TexteCle("SupConstUtilisateurs1"));
    ListeUtilisateurs = new TOLSkinListe(PanelPrincipal);
    TRynStringList* l = ListeUtilisateurs->Liste;
    QFont police("Arial");
    police.setPixelSize(12);
    l->setFont(police);
    l->SetDefaultRowHeight(19);
    l->SetDefaultMinColWidth(5);
    l->SetOptions(l->Options() | goVertLine | goHorzLine | goRangeSelect);
    ListeUtilisateurs->ShowHint = true;
    l->SetRynOptions(AvecCreation | AvecSuppression | AvecModification);
    l->SetFixedCols(0);
    l->SetFixedRows(2);
    l->LibelleCreationCourt = TexteCle("EcrListeUtilisateursCliquez");
    l->LibelleCreationLong = TexteCle("EcrListeUtilisateursCliquez");

    // The lines follow the local table; the user of a line is made current
    // while the list walks its lines.
    ListeUtilisateurs->SurSauverPointeurs = [this](TOLSkinListe*) {
        // The position and the line are pushed as a pair, and the restore pops them in reverse
        // order. With a stack, a walk can start inside another without losing the outer one's
        // place.
        pile_.push_back(ecrlisteutilisateurs::base().Utilisateurs.PositionCourante());
        pile_.push_back(static_cast<std::size_t>(ligneAccedee_));
    };
    ListeUtilisateurs->SurRestaurerPointeurs = [this](TOLSkinListe*) {
        // A restore without a matching save changes nothing.
        if (pile_.size() < 2)
            return;
        ligneAccedee_ = static_cast<int>(pile_.back());
        pile_.pop_back();
        ecrlisteutilisateurs::base().Utilisateurs.DefinirCourant(pile_.back());
        pile_.pop_back();
    };
    // Answers true even for a row without user. AccederLigne then leaves the current record where
    // it was but still notes the line, so the walk can go on.
    ListeUtilisateurs->SurAccederAuPremier = [this](TOLSkinListe* s, TListCoord c) {
        AccederLigne(c.Y - s->Liste->FixedRows() + 1);
        return true;
    };
    // The coordinate is ignored: the step counts from ligneAccedee_, so it relies on an earlier
    // access to the first line or on a restore.
    ListeUtilisateurs->SurAvancer = [this](TOLSkinListe*, TListCoord) {
        AccederLigne(ligneAccedee_ + 1);
        return true;
    };
    // Gives the user's name, or the code while the name is blank. The lookup goes by number and
    // reads the record directly, so hovering does not move the current record.
    ListeUtilisateurs->SurAccederInfoFantome = [this](TOLSkinListe* s, int, int ligne) -> std::string {
        const std::uint32_t n = NumeroUtilisateurLigne(ligne - s->Liste->FixedRows() + 1);
        const long i = ecrlisteutilisateurs::base().Utilisateurs.Chercher(n);
        if (i < 0)
            return {};
        const TypeUtilisateur& u =
            ecrlisteutilisateurs::base().Utilisateurs.Enregistrement(static_cast<std::size_t>(i));
        return u.Affichage.empty() ? u.Code : u.Affichage;
    };
    ListeUtilisateurs->SurSelection = [this](TOLSkinListe*) { ListeUtilisateursSurSelection(); };
    // Runs in the envois_ group because the confirmation and the request can both wait for an
    // answer.
    ListeUtilisateurs->SurSuppression = [this](TOLSkinListe*) {
        LancerEnvoi(envois_, [this] { ListeUtilisateursSurSuppression(); });
    };
    ListeUtilisateurs->SurContinuerEdition = [this](TRynCustomList* liste, TListCoord cellule,
                                                    TypeToucheDeValidation, TListCoord& suivant) {
        // In a creation suivant is left as the list proposed it.
        if (liste->OperationEnCours() == AvecCreation)
            return;
        // The next line, below, whose cell in this column still lacks its
        // value (code, name, password); the other columns never stop.
        const int colonne = cellule.X;
        const int premiere = cellule.Y - liste->FixedRows() + 2;
        const int derniere = static_cast<int>(table_.size());
        int trouvee = 0;
        for (int ligne = premiere; ligne <= derniere && trouvee == 0; ++ligne) {
            const long i = ecrlisteutilisateurs::base().Utilisateurs.Chercher(NumeroUtilisateurLigne(ligne));
            if (i < 0)
                continue;
            const TypeUtilisateur& u =
                ecrlisteutilisateurs::base().Utilisateurs.Enregistrement(static_cast<std::size_t>(i));
            if ((colonne == 0 && u.Code.empty()) || (colonne == 1 && u.Affichage.empty()) ||
                (colonne == 3 && TBaseUtilisateurs::EstMotDePasseVide(u.MotDePasse)))
                trouvee = ligne;
        }
        suivant = trouvee ? TListCoord{0, trouvee - (cellule.Y - liste->FixedRows() + 1)}
                          : TListCoord{0, derniere + 1 - (cellule.Y - liste->FixedRows() + 1)};
    };

    // Cells.
    const auto couleurCellule = [this](TRynStringList* liste, int ligne, TListRynDrawState etat, int colonne,
                                       QPainter& p) {
        // A selected cell keeps the brush the list gave it, so the selection stays visible over a
        // greyed cell.
        if (etat & gdSelected)
            return;
        const long i =
            ecrlisteutilisateurs::base().Utilisateurs.Chercher(NumeroUtilisateurLigne(ligne - liste->FixedRows() + 1));
        if (i < 0)
            return;
        const bool spr =
            estSuperviseur(ecrlisteutilisateurs::base().Utilisateurs.Enregistrement(static_cast<std::size_t>(i)));
        // Greys the cells whose edit is refused on account of the supervisor. On the supervisor's
        // line that is each column but the password, which opens to the supervisor alone. On other
        // lines it is the administrator column (2), unless the supervisor is logged in. Keep this
        // in step with the refusals in the edit methods.
        const bool grise = spr ? (colonne != 3 || !SuperviseurConnecte) : (colonne == 2 && !SuperviseurConnecte);
        if (grise)
            p.setBrush(VersQColor(TOLSkinListe::CouleurSecondaire(liste)));
    };
    // Null when the row has no user. The pointer leads into the table itself, so it serves for the
    // drawing of one cell and must not be kept across a change of the table.
    const auto utilisateur = [this](TRynStringList* liste, int ligne) -> const TypeUtilisateur* {
        const long i =
            ecrlisteutilisateurs::base().Utilisateurs.Chercher(NumeroUtilisateurLigne(ligne - liste->FixedRows() + 1));
        return i < 0 ? nullptr : &ecrlisteutilisateurs::base().Utilisateurs.Enregistrement(static_cast<std::size_t>(i));
    };
    // Captures by value: couleurCellule and utilisateur are locals of the constructor, while the
    // drawing procedures made here are called long after it has returned.
    const auto texte = [=](int colonne) -> TProcDessinColonne {
        return [=](TRynStringList* liste, int, int ligne, const QRect& r, TListRynDrawState etat, QPainter& p) {
            const TypeUtilisateur* u = utilisateur(liste, ligne);
            if (!u)
                return;
            // Comes before the text because it may replace the brush used for the cell's
            // background.
            couleurCellule(liste, ligne, etat, colonne, p);
            const std::string& t = colonne == 0 ? u->Code : u->Affichage;
            DessinerTexteCellule(p, r, 1, DT_LEFT | DT_VCENTER | DT_SINGLELINE, VersQString(t), 2);
        };
    };
    const auto image = [=, this](int colonne) -> TProcDessinColonne {
        return [=, this](TRynStringList* liste, int, int ligne, const QRect& r, TListRynDrawState etat, QPainter& p) {
            const TypeUtilisateur* u = utilisateur(liste, ligne);
            if (!u)
                return;
            couleurCellule(liste, ligne, etat, colonne, p);
            // No text is drawn in these columns, so the background has to be filled here, after
            // couleurCellule has set the brush and before the picture goes on top.
            p.fillRect(r, p.brush());
            // The tick sits 7 pixels in and is centred in height: a picture 13 pixels high in a
            // 19-pixel cell starts (19 - 13) / 2 = 3 pixels down.
            if (colonne == 2 && u->AutoriseAdministrer)
                p.drawImage(r.left() + 7, r.top() + (r.height() - CocheVerte.height()) / 2, CocheVerte);
            // The padlock stands for the opposite of the stored flag: it appears when the password
            // may not be changed.
            if (colonne == 4 && !u->MotDePasseModifiable)
                p.drawImage(r.left(), r.top() + (r.height() - VerrouRouge.height()) / 2, VerrouRouge);
        };
    };
    const TProcDessinColonne motDePasse = [=](TRynStringList* liste, int, int ligne, const QRect& r,
                                              TListRynDrawState etat, QPainter& p) {
        const TypeUtilisateur* u = utilisateur(liste, ligne);
        if (!u)
            return;
        couleurCellule(liste, ligne, etat, 3, p);
        QFont f("Arial");
        f.setPixelSize(12);
        p.setFont(f);
        // Whether there is a password is decided by EstMotDePasseVide, not by the length of the
        // clear value, because "no password" is itself a stored marker.
        const std::string masque =
            TexteMotDePasseMasque(u->MotDePasse.ValeurEnClair(), TBaseUtilisateurs::EstMotDePasseVide(u->MotDePasse));
        DessinerTexteCellule(p, r, 1, DT_LEFT | DT_VCENTER | DT_SINGLELINE, VersQString(masque), 2);
    };
    // The creation line shows the code of the user its creation made; the
    // name cell stays blank.
    const TProcDessinColonne creationCode = [this](TRynStringList*, int, int, const QRect& r, TListRynDrawState,
                                                   QPainter& p) {
        // Zero means that no user has been created yet in this edition, so the lookup is skipped
        // and the cell stays blank.
        const long i = numeroCree_ ? ecrlisteutilisateurs::base().Utilisateurs.Chercher(numeroCree_) : -1;
        if (i >= 0)
            DessinerTexteCellule(p, r, 1, DT_LEFT | DT_VCENTER | DT_SINGLELINE,
                                 VersQString(ecrlisteutilisateurs::base()
                                                 .Utilisateurs.Enregistrement(static_cast<std::size_t>(i))
                                                 .Code),
                                 2);
    };
    using namespace std::placeholders;
    // The three drawing procedures are, in order, for the title, the creation line and the data
    // cells. The order of the five AjouterColonne calls also fixes the column indexes:
    // SurContinuerEdition tests 0, 1 and 3 for code, name and password.
    ListeUtilisateurs->AjouterColonne(Titres[0].nom, Titres[0].largeur, entete(Titres[0].cle), creationCode, texte(0),
                                      [this](TRynStringList* l, int c, int r, TypeToucheDeValidation& t, bool& s) {
                                          EditerCode(l, c, r, t, s);
                                      },
                                      "");
    ListeUtilisateurs->AjouterColonne(Titres[1].nom, Titres[1].largeur, entete(Titres[1].cle), nullptr, texte(1),
                                      [this](TRynStringList* l, int c, int r, TypeToucheDeValidation& t, bool& s) {
                                          EditerNom(l, c, r, t, s);
                                      },
                                      "");
    ListeUtilisateurs->AjouterColonne(Titres[2].nom, Titres[2].largeur, entete(Titres[2].cle), nullptr, image(2),
                                      [this](TRynStringList*, int, int r, TypeToucheDeValidation&, bool& s) {
                                          BasculerAdministrateur(r, s);
                                      },
                                      TexteCle("ListeUtilisateursAutorisesAdministrateurs"));
    ListeUtilisateurs->AjouterColonne(Titres[3].nom, Titres[3].largeur, entete(Titres[3].cle), nullptr, motDePasse,
                                      [this](TRynStringList* l, int c, int r, TypeToucheDeValidation& t, bool& s) {
                                          EditerMotDePasse(l, c, r, t, s);
                                      },
                                      "");
    ListeUtilisateurs->AjouterColonne(Titres[4].nom, Titres[4].largeur, entete(Titres[4].cle), nullptr, image(4),
                                      [this](TRynStringList*, int, int r, TypeToucheDeValidation&, bool& s) {
                                          BasculerVerrou(r, s);
                                      },
                                      TexteCle("EcrListeUtilisateursHintVerrouillageMotDePasse"));
    // In the creation line the code has to come first. EditerCode is what creates the user and
    // sets numeroCree_; until then RendreCourantLigneGrille answers false for this line and the
    // other entries return at once.
    l->FixerOrdreSaisieCreation(l->NumeroColonne("00"), 1);
    // Forgets the created user, so that the next code typed in the creation line makes a new user
    // instead of changing the last one.
    ListeUtilisateurs->SurTerminerEdition = [this](TRynCustomList*) { numeroCree_ = 0; };
    // Cell entries run in the same group as the deletion, so the destructor can end one that is
    // still open.
    l->LanceurSaisie = [this](std::function<void()> saisie) { LancerEnvoi(envois_, std::move(saisie)); };

    PanelPrincipal->OnPostResize = [this](QObject*) { PanelPrincipalPostResize(); };

    // Another client's change (or the server's answer to ours) reaches the
    // tables first: the list follows.
    b.Utilisateurs.Abonner(this, [this](TypeGenreModif, std::uint32_t, const TypeUtilisateur*) { ActualiserPlusTard(); });
    // The assignments are followed as well as the users; both notifications lead to the same
    // merged refresh.
    b.Affectations.Abonner(this, [this](TypeGenreModif, std::uint32_t, const TypeAffectation*) { ActualiserPlusTard(); });
    Actualiser();
}

TFicheListeUtilisateurs::~TFicheListeUtilisateurs()
{
    // A suspended entry still uses this frame and its widgets, so the fibers are ended before
    // anything else is taken down.
    envois_.end();
    TBaseUtilisateurs& b = ecrlisteutilisateurs::base();
    b.Utilisateurs.Desabonner(this);
    b.Affectations.Desabonner(this);
    // Done last, once no handler of this frame can move the current record any more.
    b.Utilisateurs.DefinirCourant(positionInitiale_);
}

// Merges a burst of notifications into one refresh: three changes in the same turn of the event
// loop set one timer. The rebuild also waits until the notifying code has returned, instead of
// running inside the table's own change.
void TFicheListeUtilisateurs::ActualiserPlusTard()
{
    if (actualisationPrevue_)
        return;
    actualisationPrevue_ = true;
    // The timer has the frame as its context object, so Qt drops the call if the frame is
    // destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Lowered before the refresh: a change notified while Actualiser runs then schedules
        // another one instead of being lost.
        actualisationPrevue_ = false;
        Actualiser();
    });
}

void TFicheListeUtilisateurs::resizeEvent(QResizeEvent* e)
{
    TOLSkinFrame::resizeEvent(e);
    // Resizing the panel leads to PanelPrincipalPostResize through OnPostResize, which lays out
    // the title and the list.
    PanelPrincipal->setGeometry(rect());
}

// Puts the title across the top and the list under it. The column widths are fitted first, because
// the list's own width depends on their total.
void TFicheListeUtilisateurs::PanelPrincipalPostResize()
{
    const int bord = PanelPrincipal->BorderWidth();
    const int largeur = PanelPrincipal->width() - 2 * bord;
    PanelTitre->setGeometry(bord, bord, largeur, PanelTitre->height());
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: a title at 3 with a
    // height of 20 ends at 22, and the list starts at 23.
    const int haut = PanelTitre->geometry().bottom() + 1;
    // A column is at least as wide as its title needs, bold and centred
    // within the cell's margins (5 pixels more than the text).
    for (const auto& t : ecrlisteutilisateurs::Titres)
        ListeUtilisateurs->Liste->FixerLargeurColonneSelonTitre(t.nom, t.largeur, TexteCleQ(t.cle), 5);
    const int largeurListe = ListeUtilisateurs->LargeurTotaleColonnes();
    // The list is no wider than its columns nor than the panel: columns of 432 in a panel with 394
    // free give 394. The height stops at 0 when the panel is too low to hold the title.
    ListeUtilisateurs->setGeometry(bord, haut, std::min(largeurListe, largeur),
                                   std::max(0, PanelPrincipal->height() - bord - haut));
}

// Rebuilds the lines from the user table and redraws the list. The table is not reordered: a
// vector of positions is sorted instead, and the current record is put back at the end.
void TFicheListeUtilisateurs::Actualiser()
{
    TBaseUtilisateurs& b = ecrlisteutilisateurs::base();
    const std::size_t position = b.Utilisateurs.PositionCourante();
    // Every user's position in code order.
    std::vector<std::size_t> ordre(b.Utilisateurs.Nombre());
    for (std::size_t i = 0; i < ordre.size(); ++i)
        ordre[i] = i;
    // CompareText ignores case. The sort is stable, so users with equal codes, such as several
    // still blank, keep their table order from one refresh to the next.
    std::stable_sort(ordre.begin(), ordre.end(), [&](std::size_t x, std::size_t y) {
        return CompareText(b.Utilisateurs.Enregistrement(x).Code, b.Utilisateurs.Enregistrement(y).Code) < 0;
    });
    table_.clear();
    for (std::size_t rang = 0; rang < ordre.size(); ++rang) {
        const TypeUtilisateur& u = b.Utilisateurs.Enregistrement(ordre[rang]);
        // The rank is counted before the guest is left out, so it can have a gap: for ANN, INV and
        // SPR the lines get ranks 1 and 3.
        if (u.Code != CODE_INVITE)
            table_.push_back({u.Numero, static_cast<std::int32_t>(rang + 1)});
    }
    std::stable_sort(table_.begin(), table_.end(),
                     [](const auto& x, const auto& y) { return x.RangUtilisateur < y.RangUtilisateur; });
    b.Utilisateurs.DefinirCourant(position);
    ListeUtilisateurs->Liste->DefinirNombreLignes(static_cast<int>(table_.size()), 1, 0);
    ListeUtilisateurs->update();
    ListeUtilisateurs->Liste->viewport()->update();
}

std::uint32_t TFicheListeUtilisateurs::NumeroUtilisateurLigne(int ligne) const
{
    if (ligne < 1 || ligne > static_cast<int>(table_.size()))
        return 0;
    return table_[static_cast<std::size_t>(ligne - 1)].NumeroUtilisateur;
}

void TFicheListeUtilisateurs::AccederLigne(int ligne)
{
    // Noted even when the line has no user, since SurAvancer counts from it. The current record
    // then stays on the previous user.
    ligneAccedee_ = ligne;
    if (const std::uint32_t n = NumeroUtilisateurLigne(ligne))
        ecrlisteutilisateurs::base().TrouverUtilisateurParNumero(n);
}

bool TFicheListeUtilisateurs::LigneCreation(int ligneGrille) const
{
    // The last fixed row, just above the data: row 1 here.
    return ligneGrille == ListeUtilisateurs->Liste->FixedRows() - 1;
}

bool TFicheListeUtilisateurs::RendreCourantLigneGrille(int ligneGrille)
{
    // The creation line has no entry in table_; its user is known only by numeroCree_.
    if (LigneCreation(ligneGrille))
        return numeroCree_ != 0 && ecrlisteutilisateurs::base().TrouverUtilisateurParNumero(numeroCree_);
    const std::uint32_t n = NumeroUtilisateurLigne(ligneGrille - ListeUtilisateurs->Liste->FixedRows() + 1);
    return n != 0 && ecrlisteutilisateurs::base().TrouverUtilisateurParNumero(n);
}

void TFicheListeUtilisateurs::EditerCode(TRynStringList* liste, int colonne, int ligne, TypeToucheDeValidation& touche,
                                         bool& continuer)
{
    using namespace ecrlisteutilisateurs;
    continuer = false;
    TBaseUtilisateurs& b = ecrlisteutilisateurs::base();
    // Only the first code typed in the creation line creates. Once numeroCree_ is set, typing a
    // code there again is a change to that same user.
    const bool creation = LigneCreation(ligne) && numeroCree_ == 0;
    TypeUtilisateur avant;
    if (!creation) {
        if (!RendreCourantLigneGrille(ligne))
            return;
        avant = *b.Utilisateurs.Courant();
        if (estSuperviseur(avant)) {
            ecrlisteutilisateurs::refuser(
                texteAvecNom("ListeUtilisateursEcrAdminModifCodeUtilImpossible", avant.Affichage));
            return;
        }
    }
    std::string texte = creation ? std::string() : avant.Code;
    if (!SaisirTexteCellule(liste, 0, colonne, ligne, LongueurCode, true, true, ValiderSurRetour, touche, texte))
        return;
    // Read straight after the entry: EtatSaisie is shared by the entries, and the request below
    // may wait while another one takes place.
    const bool normale = finNormale();
    // Capitals are applied before the duplicate test, so that the test and the stored code use the
    // same form: "abc" is compared and kept as "ABC".
    texte = UpperCase(texte);
    const std::size_t position = b.Utilisateurs.PositionCourante();
    // The search moves the current record to the user it finds. Finding the edited user itself is
    // no conflict, so a code confirmed unchanged passes. On a refusal the record is put back, by
    // position for a creation and by number for a change.
    if (b.TrouverUtilisateurParCode(texte) && (creation || b.Utilisateurs.Courant()->Numero != avant.Numero)) {
        ecrlisteutilisateurs::refuser(TexteCle("ListeUtilisateursEcrAdminLoginDejaExistant"));
        if (creation)
            b.Utilisateurs.DefinirCourant(position);
        else
            b.TrouverUtilisateurParNumero(avant.Numero);
        return;
    }
    if (creation) {
        if (!CreerUtilisateur(texte)) {
            Actualiser();
            return;
        }
        // CreerUtilisateur leaves the new user current; its number is read from there.
        TypeUtilisateur u = *b.Utilisateurs.Courant();
        // Set before the next request, which may wait: the creation line can already show the new
        // code if it is redrawn meanwhile.
        numeroCree_ = u.Numero;
        u.AutoriseAdministrer = false;
        ModifierUtilisateur(u);
    } else {
        // The entry and the duplicate search may both have moved the current record, so the user
        // is found again before the change is sent.
        b.TrouverUtilisateurParNumero(avant.Numero);
        TypeUtilisateur u = avant;
        u.Code = texte;
        ModifierUtilisateur(u);
    }
    Actualiser();
    // Moves on to another cell only when a blank was being filled and the entry ended by its key.
    // Correcting an existing code, or leaving the field, stops there.
    continuer = normale && (creation || avant.Code.empty());
}

void TFicheListeUtilisateurs::EditerNom(TRynStringList* liste, int colonne, int ligne, TypeToucheDeValidation& touche,
                                        bool& continuer)
{
    using namespace ecrlisteutilisateurs;
    continuer = false;
    TBaseUtilisateurs& b = ecrlisteutilisateurs::base();
    // Also true in the creation line once the code has been accepted, which lets the name be typed
    // there before the line joins the data.
    if (!RendreCourantLigneGrille(ligne))
        return;
    const TypeUtilisateur avant = *b.Utilisateurs.Courant();
    if (estSuperviseur(avant)) {
        ecrlisteutilisateurs::refuser(texteAvecNom("ListeUtilisateursEcrAdminModifNomUtilImpossible", avant.Affichage));
        return;
    }
    std::string texte = avant.Affichage;
    if (!SaisirTexteCellule(liste, 0, colonne, ligne, ecrlisteutilisateurs::LongueurNom, true, false, ValiderSurRetour,
                            touche, texte))
        return;
    const bool normale = finNormale();
    // The entry may have waited while something else moved the current record.
    b.TrouverUtilisateurParNumero(avant.Numero);
    TypeUtilisateur u = avant;
    u.Affichage = texte;
    ModifierUtilisateur(u);
    Actualiser();
    // Tests the name as it was before the entry: filling a blank goes on to the next one,
    // correcting a name does not.
    continuer = normale && avant.Affichage.empty();
}

// Flips the flag without opening an entry. The refusals run from the fixed case to the particular
// one: the supervisor's own flag never changes, then only the supervisor may change another's,
// then the flag cannot be withdrawn from a user who administers a profile.
void TFicheListeUtilisateurs::BasculerAdministrateur(int ligne, bool& continuer)
{
    continuer = false;
    TBaseUtilisateurs& b = ecrlisteutilisateurs::base();
    if (LigneCreation(ligne) || !RendreCourantLigneGrille(ligne))
        return;
    TypeUtilisateur u = *b.Utilisateurs.Courant();
    if (ecrlisteutilisateurs::estSuperviseur(u)) {
        ecrlisteutilisateurs::refuser(TexteCle("ListeUtilisateursEcrAdminLeSPREstToujoursAdministrateurs"));
        return;
    }
    if (!SuperviseurConnecte) {
        ecrlisteutilisateurs::refuser(TexteCle("ListeUtilisateursEcrAdminSeulSPRPeutAffecterAdminPotentiel"));
        return;
    }
    // Checked only when the flag is being withdrawn. EstAdministrateurDUnProfil takes no user: it
    // answers for the current one, set by RendreCourantLigneGrille above.
    if (u.AutoriseAdministrer && b.EstAdministrateurDUnProfil()) {
        AfficherMessage(true, TexteCle("ListeUtilisateursEcrAdminUtilisateurEstAdministrateurDAuMoinsUnServeur"),
                        TexteCle("ListeUtilisateursModificationImpossible"), GMStandard, MDBOk);
        return;
    }
    u.AutoriseAdministrer = !u.AutoriseAdministrer;
    ModifierUtilisateur(u);
    Actualiser();
}

void TFicheListeUtilisateurs::EditerMotDePasse(TRynStringList* liste, int colonne, int ligne,
                                               TypeToucheDeValidation& touche, bool& continuer)
{
    using namespace ecrlisteutilisateurs;
    continuer = false;
    TBaseUtilisateurs& b = ecrlisteutilisateurs::base();
    if (!RendreCourantLigneGrille(ligne))
        return;
    const TypeUtilisateur avant = *b.Utilisateurs.Courant();
    if (estSuperviseur(avant) && !SuperviseurConnecte) {
        ecrlisteutilisateurs::refuser(
            texteAvecNom("ListeUtilisateursEcrAdminModifMotPasseImpossible", avant.Affichage));
        return;
    }
    // With no password the editor opens empty, instead of on the clear value of the marker that
    // stands for it.
    const bool sansMotDePasse = TBaseUtilisateurs::EstMotDePasseVide(avant.MotDePasse);
    std::string texte = sansMotDePasse ? std::string() : avant.MotDePasse.ValeurEnClair();
    const bool valide =
        SaisirMotDePasseCellule(liste, 0, colonne, ligne, LongueurMotDePasse, false, ValiderSurRetour, touche, texte);
    if (!valide) {
        // The clear text is overwritten on a cancelled entry too, not only after a change.
        std::fill(texte.begin(), texte.end(), '\0');
        return;
    }
    const bool normale = finNormale();
    b.TrouverUtilisateurParNumero(avant.Numero);
    TypeUtilisateur u = avant;
    // Capitals first, then the stored form: "abc" and "ABC" end as the same password.
    u.MotDePasse.AffecterEnClair(MotDePasseStocke(UpperCase(texte)));
    // Overwritten before the request, which may keep this method suspended for a while.
    std::fill(texte.begin(), texte.end(), '\0');
    ModifierUtilisateur(u);
    Actualiser();
    continuer = normale && sansMotDePasse;
}

// Works like BasculerAdministrateur but does not ask who is logged in: only the supervisor's own
// line is refused.
void TFicheListeUtilisateurs::BasculerVerrou(int ligne, bool& continuer)
{
    using namespace ecrlisteutilisateurs;
    continuer = false;
    TBaseUtilisateurs& b = ecrlisteutilisateurs::base();
    if (LigneCreation(ligne) || !RendreCourantLigneGrille(ligne))
        return;
    TypeUtilisateur u = *b.Utilisateurs.Courant();
    if (estSuperviseur(u)) {
        ecrlisteutilisateurs::refuser(
            texteAvecNom("ListeUtilisateursEcrAdminModifMDPModifiableUtilImpossible", u.Affichage));
        return;
    }
    u.MotDePasseModifiable = !u.MotDePasseModifiable;
    ModifierUtilisateur(u);
    Actualiser();
}

void TFicheListeUtilisateurs::ListeUtilisateursSurSuppression()
{
    TBaseUtilisateurs& b = ecrlisteutilisateurs::base();
    TRynStringList* l = ListeUtilisateurs->Liste;
    const int ligne = l->Courante().Y - l->FixedRows() + 1;
    // A selected line wins over the cell cursor. With several selected, the first one alone is
    // deleted.
    const std::uint32_t n = l->NombreLignesSelectionnees() > 0 ? NumeroUtilisateurLigne(l->LigneSelectionnee(1))
                                                                : NumeroUtilisateurLigne(ligne);
    if (!n || !b.TrouverUtilisateurParNumero(n))
        return;
    const TypeUtilisateur u = *b.Utilisateurs.Courant();
    if (ecrlisteutilisateurs::estSuperviseur(u)) {
        ecrlisteutilisateurs::refuser(TexteCle("ListeUtilisateursImpossibleSupprimerSPR"));
        return;
    }
    // EstAffecte answers for the current user, so this test needs the search made above. The
    // supervisor skips it and may delete a user who still has assignments.
    if (!SuperviseurConnecte && b.EstAffecte()) {
        ecrlisteutilisateurs::refuser(TexteCle("ListeUtilisateursImpossibleSupprimerUtilisateurAffecte"));
        return;
    }
    if (AfficherMessage(true, TexteCle("ListeUtilisateursConfirmerSuppression") + " '" + u.Code + "'?", "",
                        GMConfirmation, MDBYes | MDBNo) != mrYes)
        return;
    // The question may have waited and the current record may have moved. SupprimerUtilisateur
    // takes no argument, so the user is found again by number just before it.
    b.TrouverUtilisateurParNumero(n);
    SupprimerUtilisateur();
    // The selection goes by line, and after the rebuild the same line would belong to another
    // user.
    l->ViderSelection();
    Actualiser();
}

void TFicheListeUtilisateurs::ListeUtilisateursSurSelection()
{
    TRynStringList* l = ListeUtilisateurs->Liste;
    // Only a single selected line moves the current record; none or several leave it as it is.
    if (l->NombreLignesSelectionnees() == 1)
        if (const std::uint32_t n = NumeroUtilisateurLigne(l->LigneSelectionnee(1)))
            ecrlisteutilisateurs::base().TrouverUtilisateurParNumero(n);
}
