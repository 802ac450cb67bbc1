// Network orders, commands and notifications.
//
// A network order is a serialisable object whose published properties are
// its parameters. It is handed to a behaviour (messaging/Interlocuteur.h):
// run in place, sent to the data server and waited for, or sent without
// waiting. The executing side runs Traiter and, when a reply is expected,
// sends back the reply part.
//
// Request part (EcrireObjet(order, TFSModeRequete)): class name, "TFSModeRequete",
// the parameter records that travel in the request, the reply-expected byte,
// then what a subclass adds in EcrireRequete. Reply part: class name,
// "TFSModeReponse", the parameter records of the reply, then the result
// framed with no format ("NIL" alone when there is none).
// docs/formats/network-orders.md gives the bytes.
//
// Ownership: an order is created temporary (the collector of temporary
// objects frees it at the next idle pass unless it is made permanent or
// freed before). It owns its result. An error returned by the operations
// below is never owned by the caller: a new error is temporary, and the
// order's own result lives as long as the order.
//
// Orders that may arrive from the network are created only when their class
// is on the allow-list (TOrdresRecevables), never from any registered class.
#pragma once

#include "messaging/Interlocuteur.h"
#include "messaging/ObjetReseau.h"
#include "runtime/Erreur.h"

#include <string>

class TComportementCS;

// The maker of the network parameter list of an order class (installed by
// the network parameter unit); without one, the general maker of
// TSerializable is used.
void InstallerFabriqueParametresReseau(TFabriqueParametresPublies fabrique);

class TOrdreReseau : public TSerializable,
                     public IExecutionLocale,
                     public IExecutionParInterlocuteur,
                     public ISerialisableRequete,
                     public ISerialisableReponse {
    QZ_CLASSE(TOrdreReseau)
    // Temporary; reply expected; addressed to `interlocuteur`, else to the
    // default interlocutor of the moment (none when there is none).
    explicit TOrdreReseau(TInterlocuteur* interlocuteur = nullptr);
    explicit TOrdreReseau(TVierge v);
    ~TOrdreReseau() override;

    bool ReponseAttendue() const { return reponseAttendue_; }
    TInterlocuteur* Interlocuteur() const { return interlocuteur_; }
    void DefinirInterlocuteur(TInterlocuteur* i) { interlocuteur_ = i; }
    // The result of the last execution or reply (owned), or nullptr.
    TResultat* Resultat() const { return resultat_; }
    // The result when it is an error, else nullptr.
    [[nodiscard]] TErreur* Erreur() const;

    // The network parameter list of the class, every item in the request
    // only (subclasses change directions).
    TObject* CreerParametresPublies(const TClasse* classe) const override;

    // The order's work on the executing side; nullptr when all went well.
    // Returns a new result (the order takes it) or nullptr.
    virtual TResultat* Traiter() = 0;

    // Runs Traiter; stores its result (or a TResultatOKOrdreReseau) in place
    // of the previous one and returns it. Exceptions of Traiter go through.
    TResultat* Executer();
    // No behaviour: TComportementOrdreParDefaut. TComportementLocal: Executer
    // here, its result returned when it is an error. Any other: that
    // behaviour's Executer(this, no interlocutor). The error stays the
    // order's own (its result, which its answer carries), so a caller that
    // answers with the order may leave it.
    TErreur* ExecuterSelonComportement(const TComportementCS* comportement);
    // Hands the order to its interlocutor, which must be a
    // TInterlocuteurReseau (an error otherwise).
    [[nodiscard]] TErreur* TransmettreAInterlocuteur();
    // A reply that arrived while no synchronous sender waited: nothing here.
    virtual void TraiterReponseAsynchrone() {}

    // IExecutionLocale / IExecutionParInterlocuteur
    [[nodiscard]] TErreur* ExecuterLocalement(TOrdreReseau*) override { return ExecuterSelonComportement(nullptr); }
    [[nodiscard]] TErreur* Transmettre() override { return TransmettreAInterlocuteur(); }

    // ISerialisableRequete / ISerialisableReponse
    void EcrireRequete(IFormatter& f) override;
    void LireRequete(IFormatter& f) override;
    void EcrireReponse(IFormatter& f) override;
    void LireReponse(IFormatter& f) override;

    // The object framing of an order always names a format; these are kept
    // for a plain write (the TSerializable form).
    void Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override;
    void Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override;

protected:
    // Takes `r` as the result (frees the previous one).
    void DefinirResultat(TResultat* r);
    bool reponseAttendue_ = true;

private:
    TInterlocuteur* interlocuteur_ = nullptr;
    TResultat* resultat_ = nullptr;
};

// An order that expects no reply: the sender does not wait.
class TCommandeReseau : public TOrdreReseau {
    QZ_CLASSE(TCommandeReseau)
    explicit TCommandeReseau(TInterlocuteur* interlocuteur = nullptr);
    explicit TCommandeReseau(TVierge v) : TOrdreReseau(v) { reponseAttendue_ = false; }
};

// A command sent without waiting through an interlocutor whose behaviour is
// exactly TComportementAsynchrone.
class TNotificationReseau : public TCommandeReseau, public IEnvoiAsynchrone {
    QZ_CLASSE(TNotificationReseau)
    using TCommandeReseau::TCommandeReseau;
    // Sent through the interlocutor when its behaviour is
    // TComportementAsynchrone; otherwise nothing is sent (nullptr).
    [[nodiscard]] virtual TErreur* EnvoyerAsynchrone();
    [[nodiscard]] TErreur* EnvoyerAsynchrone(TOrdreReseau*) override { return EnvoyerAsynchrone(); }
};

// Result of an order whose Traiter returned nothing.
class TResultatOKOrdreReseau : public TResultat {
    QZ_CLASSE(TResultatOKOrdreReseau)
    TResultatOKOrdreReseau();
    explicit TResultatOKOrdreReseau(TVierge v) : TResultat(v) {}
    // "Traitement de l'ordre réseau : pas d'erreur"
    std::string GetTexte() override;
};

// The classes of orders that may be received from the network and executed
// (or read back as a reply). Filled at start-up by the units that define
// such orders.
class TOrdresRecevables : public TClasseFinalisable {
public:
    static void Autoriser(const TClasse* classe);
    // The allowed class of that name (also registered by name), or nullptr.
    static const TClasse* ClasseAutorisee(const std::string& nomClasse);
    static void Finaliser();
};

// Reads an order framed in `fmt` (TFSModeRequete or TFSModeReponse) whose
// class is on the allow-list. nullptr (nothing read) for a class that is not
// allowed or a format that is not the expected one; read errors raise.
// The order is owned by the caller.
std::unique_ptr<TOrdreReseau> LireOrdreRecevable(IFormatter& f, const TCustomFormatSerialisation* fmt);

// Module initialisation: registers TResultatOKOrdreReseau by name.
void InitialiserOrdreReseau();
