// The protocol trace window: the messages the communication components
// received lately (messaging/TraceSimple.h, TraceProtocole()), one row each,
// oldest first, in six columns: time, message name and code, direction,
// protocol (not recorded), the sender's IPv4 address, the addressee
// connection. The list reads each row from the trace when it draws it; its
// row count follows the trace when the window is shown and at each new
// message while it is visible. The window is as wide as its columns plus 10;
// closing it only hides it.
//
// Made on first use by AfficherFicheProtocole, which the windowed program
// installs as the trace's window (DefinirFenetreTraceProtocole); it lives
// until LibererFicheProtocole (the windows' end). Main thread only.
#pragma once

#include <QAbstractTableModel>
#include <QWidget>

#include <array>
#include <cstddef>

class QPushButton;
class QTreeView;

// The rows of the list: the trace's entries, read on demand.
class TModeleTraceProtocole : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Row count := the number of entries of the trace.
    void Actualiser();

private:
    std::size_t nombre_ = 0;
};

class TFicheProtocole : public QWidget {
    Q_OBJECT
public:
    struct TColonne {
        const char* Titre;
        int Largeur;   // pixels
    };
    static constexpr std::array<TColonne, 6> Colonnes{{
        {"Heure", 50}, {"Ordre", 220}, {"Sens", 50}, {"Proto.", 70}, {"IP", 100}, {"Processus", 100}}};

    explicit TFicheProtocole(QWidget* proprietaire = nullptr);
    ~TFicheProtocole() override;

    // The list's rows follow the trace.
    void Actualiser();
    // The width of the columns as they are, plus 10.
    int LargeurAjustee() const;

    QTreeView* Liste;
    QPushButton* BtnFermer;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    TModeleTraceProtocole* modele_;
};

// Makes the window on first use and shows it.
void AfficherFicheProtocole();
// The window; nullptr before its first use.
TFicheProtocole* FicheProtocole();
// Frees the window (the next use makes it again).
void LibererFicheProtocole();
