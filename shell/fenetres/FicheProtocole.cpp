/*
 * Shows the protocol trace as a table without copying its entries: the model keeps a row count and
 * reads a cell from the trace when the view asks for it. The window makes itself the trace's
 * listener in its constructor and withdraws in its destructor. A new message while it is visible,
 * or showing it, resets the model so that the count agrees with the trace again.
 * AfficherFicheProtocole reuses the window it made before, held by a pointer that becomes null
 * when the window is deleted, so a later call can build a new one.
 */
#include "shell/fenetres/FicheProtocole.h"

#include "messaging/TraceSimple.h"
#include "shell/fenetres/TexteQt.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QTreeView>
#include <QVBoxLayout>

namespace fiche_protocole {

// The QPointer follows the window without owning it: it deletes nothing at program end, so
// LibererFicheProtocole has to.
QPointer<TFicheProtocole>& fiche()
{
    static QPointer<TFicheProtocole> f;
    return f;
}

} // namespace fiche_protocole

// ---------------------------------------------------------------------------
// The rows

int TModeleTraceProtocole::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row, and rows have no children in this flat table; answering nombre_
    // there would make it a tree.
    return parent.isValid() ? 0 : static_cast<int>(nombre_);
}

int TModeleTraceProtocole::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(TFicheProtocole::Colonnes.size());
}

QVariant TModeleTraceProtocole::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    // The trace may hold fewer entries than the rows shown (emptied since
    // the last refresh): such a row is blank.
    const auto& entrees = TraceProtocole().Entrees();
    const auto ligne = static_cast<std::size_t>(index.row());
    if (ligne >= entrees.size())
        return {};
    // The cells of the whole entry are built for one column's text; a column beyond them is blank.
    const std::vector<std::string> cellules = TTraceProtocole::Cellules(entrees[ligne]);
    const auto colonne = static_cast<std::size_t>(index.column());
    return colonne < cellules.size() ? VersQString(cellules[colonne]) : QVariant();
}

QVariant TModeleTraceProtocole::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= static_cast<int>(TFicheProtocole::Colonnes.size()))
        return {};
    return QString::fromLatin1(TFicheProtocole::Colonnes[static_cast<std::size_t>(section)].Titre);
}

void TModeleTraceProtocole::Actualiser()
{
    // A full reset rather than a row insertion, because the trace may also have shrunk. The count
    // has to change between the two calls, and the view loses its selection in the process.
    beginResetModel();
    nombre_ = TraceProtocole().Entrees().size();
    endResetModel();
}

// ---------------------------------------------------------------------------
// The window

TFicheProtocole::TFicheProtocole(QWidget* proprietaire)
    : QWidget(proprietaire, Qt::Window), modele_(new TModeleTraceProtocole(this))
{
    setObjectName(QStringLiteral("FicheProtocole"));
    setWindowTitle(QStringLiteral("Trace protocole de communication"));

    Liste = new QTreeView(this);
    // A small font, so that a time fits its column of 50 pixels.
    Liste->setFont(QFont(QStringLiteral("Arial"), 8));
    Liste->setTextElideMode(Qt::ElideNone);
    Liste->setRootIsDecorated(false);
    Liste->setUniformRowHeights(true);
    Liste->setItemsExpandable(false);
    Liste->setSelectionBehavior(QAbstractItemView::SelectRows);
    Liste->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Liste->setModel(modele_);
    // A stretched last column would grow with the window, and LargeurAjustee, which adds up the
    // real section sizes, would then follow the window instead of setting its width.
    Liste->header()->setStretchLastSection(false);
    for (std::size_t i = 0; i < Colonnes.size(); ++i)
        Liste->header()->resizeSection(static_cast<int>(i), Colonnes[i].Largeur);

    BtnFermer = new QPushButton(TexteCleQ("SupConstFermer1"), this);
    BtnFermer->setObjectName(QStringLiteral("BtnFermer"));
    connect(BtnFermer, &QPushButton::clicked, this, &QWidget::close);

    auto* bas = new QHBoxLayout;
    bas->setContentsMargins(5, 0, 5, 0);
    bas->addStretch();
    bas->addWidget(BtnFermer);
    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 5);
    disposition->setSpacing(5);
    disposition->addWidget(Liste);
    disposition->addLayout(bas);
    // With the widths of Colonnes this is 50 + 220 + 50 + 70 + 100 + 100 = 590, plus 10, so 600
    // pixels.
    resize(LargeurAjustee(), 400);

    // A hidden window skips the refresh, since showEvent catches up. SurAjout holds one handler,
    // so a second window would take it from the first.
    TraceProtocole().SurAjout = [this] {
        if (isVisible())
            Actualiser();
    };
}

// The handler captures this window and must not outlive it.
TFicheProtocole::~TFicheProtocole() { TraceProtocole().SurAjout = nullptr; }

void TFicheProtocole::Actualiser() { modele_->Actualiser(); }

int TFicheProtocole::LargeurAjustee() const
{
    int largeur = 0;
    for (std::size_t i = 0; i < Colonnes.size(); ++i)
        largeur += Liste->header()->sectionSize(static_cast<int>(i));
    return largeur + 10;
}

void TFicheProtocole::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    Actualiser();
}

void TFicheProtocole::resizeEvent(QResizeEvent* e)
{
    // Correcting the width causes another resize event, which finds the width right and stops
    // there. Dragged to 700 x 500 with columns totalling 590, the window returns to 600 x 500.
    QWidget::resizeEvent(e);
    // Only the height is the person's: the width follows the columns.
    if (const int largeur = LargeurAjustee(); e->size().width() != largeur)
        resize(largeur, e->size().height());
}

// ---------------------------------------------------------------------------

void AfficherFicheProtocole()
{
    // A reference, so that the assignment below fills the shared pointer and not a copy.
    QPointer<TFicheProtocole>& f = fiche_protocole::fiche();
    if (!f)
        f = new TFicheProtocole;
    f->show();
    f->raise();
}

TFicheProtocole* FicheProtocole() { return fiche_protocole::fiche(); }

// Does nothing when there is no window, as deleting a null pointer has no effect.
void LibererFicheProtocole() { delete fiche_protocole::fiche().data(); }
