// Interlocutors and execution behaviours of network orders.
//
// An order (messaging/OrdreReseau.h) does not know whether it runs here or
// on the data server: it is addressed to an interlocutor, whose behaviour
// decides:
//  - TComportementEnvoiRequete: send it to the server and wait for the reply;
//  - TComportementLocal: run it in place (exclusive mode, orders received);
//  - TComportementAsynchrone: send it without waiting (notifications);
//  - TComportementOrdreParDefaut: hand it to its own interlocutor.
// Behaviours are stateless singletons (Instance()); a "behaviour class" is a
// pointer to one of them, compared by address.
//
// Interlocutors are grouped by kind (TTypeInterlocuteur, one instance per
// class, owning its interlocutors); TGestionnaireTypesInterlocuteur keeps the
// kinds and the default interlocutor, the addressee of every order created
// without one. Main thread only.
#pragma once

#include "runtime/ClasseFinalisable.h"
#include "runtime/ErreurPossedee.h"
#include "runtime/ObjetInterfacable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IFormatter;
class TErreur;
class TOrdreReseau;
class TInterlocuteur;
class TTypeInterlocuteur;

// ---- Interfaces of orders and interlocutors --------------------------------------
// The operations of orders return an error or nullptr when all went well;
// the caller does not own it: a new error is temporary, and an order's own
// error (its result) stays the order's (see messaging/OrdreReseau.h). The
// transaction operations return an error the caller owns.

class IExecutionLocale {
public:
    [[nodiscard]] virtual TErreur* ExecuterLocalement(TOrdreReseau* ordre) = 0;

protected:
    ~IExecutionLocale() = default;
};

class IExecutionParInterlocuteur {
public:
    [[nodiscard]] virtual TErreur* Transmettre() = 0;

protected:
    ~IExecutionParInterlocuteur() = default;
};

class IEnvoiAsynchrone {
public:
    [[nodiscard]] virtual TErreur* EnvoyerAsynchrone(TOrdreReseau* ordre) = 0;

protected:
    ~IEnvoiAsynchrone() = default;
};

class IEnvoiSynchrone {
public:
    [[nodiscard]] virtual TErreur* EnvoyerSynchrone(TOrdreReseau* ordre) = 0;

protected:
    ~IEnvoiSynchrone() = default;
};

// The data client's side of the network (messaging/ClientServeur.h).
class IInterlocuteurReseau {
public:
    // Sends the order, waits for its reply and copies the reply into it.
    [[nodiscard]] virtual TErreur* EnvoyerOrdreReseauSynchrone(TOrdreReseau* ordre, bool afficherAttente) = 0;
    // Sends without waiting; false when nothing could be sent.
    virtual bool EnvoyerOrdreReseau(TOrdreReseau* ordre, int32_t identConnexion) = 0;
    virtual bool CommunicationActive() = 0;

protected:
    ~IInterlocuteurReseau() = default;
};

class ITransaction {
public:
    virtual void DebuterTransaction() = 0;
    virtual void TerminerTransaction() = 0;
    virtual TErreurPossedee SerialiserTransaction(IFormatter& formatter) = 0;
    virtual TErreurPossedee ValiderTransaction() = 0;
    virtual bool EnTransaction() = 0;

protected:
    ~ITransaction() = default;
};

// ---- Behaviours ----------------------------------------------------------------------

class TComportementCS : public TObjetInterfacable {
    QZ_CLASSE(TComportementCS)
    using TObjetInterfacable::TObjetInterfacable;
    [[nodiscard]] virtual TErreur* Executer(TOrdreReseau* ordre, TInterlocuteur* interlocuteur) const = 0;

protected:
    // "Le comportement client serveur %s n'est pas implémenté par la classe %s".
    TErreurPossedee NonImplemente(const std::string& nomClasse) const;
};

class TComportementLocal : public TComportementCS {
    QZ_CLASSE(TComportementLocal)
    using TComportementCS::TComportementCS;
    static const TComportementLocal* Instance();
    // The interlocutor's ExecuterLocalement, else the order's Executer.
    [[nodiscard]] TErreur* Executer(TOrdreReseau* ordre, TInterlocuteur* interlocuteur) const override;
};

class TComportementOrdreParDefaut : public TComportementCS {
    QZ_CLASSE(TComportementOrdreParDefaut)
    using TComportementCS::TComportementCS;
    static const TComportementOrdreParDefaut* Instance();
    // The order's Transmettre (to its own interlocutor).
    [[nodiscard]] TErreur* Executer(TOrdreReseau* ordre, TInterlocuteur* interlocuteur) const override;
};

class TComportementAsynchrone : public TComportementCS {
    QZ_CLASSE(TComportementAsynchrone)
    using TComportementCS::TComportementCS;
    static const TComportementAsynchrone* Instance();
    [[nodiscard]] TErreur* Executer(TOrdreReseau* ordre, TInterlocuteur* interlocuteur) const override;
};

class TComportementEnvoiRequete : public TComportementCS {
    QZ_CLASSE(TComportementEnvoiRequete)
    using TComportementCS::TComportementCS;
    static const TComportementEnvoiRequete* Instance();
    [[nodiscard]] TErreur* Executer(TOrdreReseau* ordre, TInterlocuteur* interlocuteur) const override;
};

// ---- Interlocutors -------------------------------------------------------------------

class TInterlocuteur : public TObjetInterfacable {
    QZ_CLASSE(TInterlocuteur)
    // Registers itself with its kind (which then owns it) when that kind is
    // registered with the manager; otherwise the creator keeps ownership.
    explicit TInterlocuteur(TTypeInterlocuteur* type);
    explicit TInterlocuteur(TVierge v) : TObjetInterfacable(v) {}
    TTypeInterlocuteur* TypeInterlocuteur() const { return type_; }

private:
    TTypeInterlocuteur* type_ = nullptr;
};

// The interlocutor that stands for the data server, reached through a data
// client (not owned; it must outlive the interlocutor or be cleared).
class TInterlocuteurReseau : public TInterlocuteur,
                             public IEnvoiSynchrone,
                             public IEnvoiAsynchrone,
                             public IExecutionLocale,
                             public IInterlocuteurReseau {
    QZ_CLASSE(TInterlocuteurReseau)
    TInterlocuteurReseau(TTypeInterlocuteur* type, TObject* clientDonnees);
    explicit TInterlocuteurReseau(TVierge v) : TInterlocuteur(v) {}

    TObject* ClientDonnees() const { return client_; }
    void DefinirClientDonnees(TObject* client) { client_ = client; }
    int32_t IdentConnexion() const { return identConnexion_; }
    void DefinirIdentConnexion(int32_t id) { identConnexion_ = id; }
    const TComportementCS* Comportement() const { return comportement_; }
    void DefinirComportement(const TComportementCS* c) { comportement_ = c; }

    // The behaviour's Executer(ordre, this). Without a behaviour: an error
    // (nothing is run).
    [[nodiscard]] TErreur* ExecuterOrdre(TOrdreReseau* ordre);

    // Synchronous send. Not connected: an error, nothing sent (a send that
    // could not happen is never reported as done). A data client without
    // IInterlocuteurReseau: "L'interface IInterlocuteurReseau n'est pas
    // implémentée par la classe %s".
    [[nodiscard]] TErreur* EnvoyerSynchrone(TOrdreReseau* ordre) override;
    // Sends without waiting when connected; nullptr always.
    [[nodiscard]] TErreur* EnvoyerAsynchrone(TOrdreReseau* ordre) override;
    // The order's ExecuterSelonComportement(TComportementLocal).
    [[nodiscard]] TErreur* ExecuterLocalement(TOrdreReseau* ordre) override;

    [[nodiscard]] TErreur* EnvoyerOrdreReseauSynchrone(TOrdreReseau* ordre, bool afficherAttente) override;
    bool EnvoyerOrdreReseau(TOrdreReseau* ordre, int32_t identConnexion) override;
    bool CommunicationActive() override;

private:
    TObject* client_ = nullptr;
    int32_t identConnexion_ = 0;
    const TComportementCS* comportement_ = nullptr;
};

// One kind of interlocutor; owns its interlocutors.
class TTypeInterlocuteur : public TObjetInterfacable, public ITransaction {
    QZ_CLASSE(TTypeInterlocuteur)
    TTypeInterlocuteur() = default;
    explicit TTypeInterlocuteur(TVierge v) : TObjetInterfacable(v) {}
    ~TTypeInterlocuteur() override;

    // Appends; an interlocutor already there keeps its position.
    int32_t AjouterInterlocuteur(TInterlocuteur* interlocuteur);
    int32_t NombreInterlocuteurs() const { return static_cast<int32_t>(interlocuteurs_.size()); }
    TInterlocuteur* Interlocuteur(int32_t i) const { return interlocuteurs_.at(static_cast<size_t>(i)); }

    // Objects taking part in this kind's transactions (not owned).
    void AjouterParticipant(ITransaction* participant) { participants_.push_back(participant); }

    void DebuterTransaction() override;
    void TerminerTransaction() override;
    TErreurPossedee SerialiserTransaction(IFormatter& formatter) override;
    TErreurPossedee ValiderTransaction() override;
    bool EnTransaction() override { return enTransaction_; }
    IFormatter* TamponTransaction() const;

private:
    std::vector<ITransaction*> participants_;
    std::vector<TInterlocuteur*> interlocuteurs_;
    std::unique_ptr<TObject> tampon_;
    bool enTransaction_ = false;
};

class TGestionnaireTypesInterlocuteur : public TClasseFinalisable {
public:
    // The kind registered for the class (a TTypeInterlocuteur class); made
    // and registered on first request. The very first call (which creates
    // the registry) clears the default interlocutor.
    static TTypeInterlocuteur* ObtenirTypeInterlocuteur(const TClasse* classe);
    template <class T>
    static T* ObtenirTypeInterlocuteur() { return static_cast<T*>(ObtenirTypeInterlocuteur(T::Classe())); }
    static TTypeInterlocuteur* TrouverTypeInterlocuteur(const TClasse* classe);
    static TTypeInterlocuteur* TypeInterlocuteurParNom(const std::string& nomClasse);
    // Adds the interlocutor to the registered kind named like the class of
    // its kind: its position, or -1 when no such kind is registered.
    static int32_t AjouterInterlocuteur(TInterlocuteur* interlocuteur);
    static TInterlocuteur* InterlocuteurParDefaut();
    // Only when the registry exists and the interlocutor's kind is registered.
    static void DefinirInterlocuteurParDefaut(TInterlocuteur* interlocuteur);

    static void Finaliser();
};
