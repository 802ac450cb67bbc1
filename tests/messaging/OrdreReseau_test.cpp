// Network orders, behaviours and interlocutors: request and reply bytes,
// execution in place, the default path through the interlocutor, the
// allow-list of orders that may be received, and the manager of kinds.
#include "messaging/ClientServeur.h"
#include "messaging/ObjetReseau.h"
#include "messaging/OrdreReseau.h"
#include "messaging/ParametresReseau.h"
#include "runtime/ArrayInstances.h"
#include "runtime/GestionnaireNomsDeClasse.h"
#include "runtime/InfoTypes.h"
#include "runtime/RamasseMiettes.h"
#include "tests/support/Modules.h"

#include <gtest/gtest.h>

namespace {

using Octets = std::vector<uint8_t>;

Octets octetsDeOrdreReseau(TBinaryFormatter& f)
{
    const uint8_t* p = f.GetMemoire();
    // Null memory, as when nothing was written, becomes an empty vector; several direction cases
    // below compare against exactly that.
    return p ? Octets(p, p + f.GetTaille()) : Octets();
}

void ajouterChaine(Octets& o, const std::string& s)
{
    // Length on 4 bytes, little-endian, then the characters. Just the low byte is filled, so names
    // must stay under 256 characters.
    o.insert(o.end(), {uint8_t(s.size()), 0, 0, 0});
    o.insert(o.end(), s.begin(), s.end());
}

// An order with one integer parameter "Valeur"; Traiter doubles it, or fails
// when told to.
class TOrdreEssai : public TOrdreReseau {
    QZ_CLASSE(TOrdreEssai)
    explicit TOrdreEssai(TInterlocuteur* i = nullptr) : TOrdreReseau(i) {}
    explicit TOrdreEssai(TVierge v) : TOrdreReseau(v) {}
    TResultat* Traiter() override
    {
        ++executions;
        const int32_t v = GetParametreInteger(0);
        // Returning a TErreur reports a failure and nullptr reports success. The error path leaves
        // the parameter untouched.
        if (v < 0)
            return new TErreur("valeur n\xE9gative");
        // Writing the double back into the parameter lets a test see that the order ran here: 4
        // becomes 8, while an order that was merely sent keeps its value.
        SetParametreInteger(0, v * 2);
        return nullptr;
    }
    // Shared by all instances, so that runs can be counted without holding the order; SetUp puts
    // it back to 0.
    static inline int executions = 0;
};
QZ_DEFINIR_CLASSE(TOrdreEssai, TOrdreReseau)

class TOrdreVide : public TOrdreReseau {
    QZ_CLASSE(TOrdreVide)
    using TOrdreReseau::TOrdreReseau;
    TResultat* Traiter() override { return nullptr; }
};
QZ_DEFINIR_CLASSE(TOrdreVide, TOrdreReseau)

class TCommandeVide : public TCommandeReseau {
    QZ_CLASSE(TCommandeVide)
    using TCommandeReseau::TCommandeReseau;
    TResultat* Traiter() override { return nullptr; }
};
QZ_DEFINIR_CLASSE(TCommandeVide, TCommandeReseau)

class TNotificationEssai : public TNotificationReseau {
    QZ_CLASSE(TNotificationEssai)
    using TNotificationReseau::TNotificationReseau;
    TResultat* Traiter() override { return nullptr; }
};
QZ_DEFINIR_CLASSE(TNotificationEssai, TNotificationReseau)

// A data client seen from the interlocutor: records what it is asked.
class TClientEssai : public TObjetInterfacable, public IInterlocuteurReseau {
    QZ_CLASSE(TClientEssai)
    TClientEssai() = default;
    // Notes the class name and returns nullptr, meaning no error. The order is not executed, so a
    // test can tell sending from running.
    TErreur* EnvoyerOrdreReseauSynchrone(TOrdreReseau* o, bool) override
    {
        synchrones.push_back(o->ClassName());
        return nullptr;
    }
    bool EnvoyerOrdreReseau(TOrdreReseau* o, int32_t id) override
    {
        // The connection identifier is appended to the name, which lets the notification test
        // check that it was passed on.
        asynchrones.push_back(o->ClassName() + "@" + std::to_string(id));
        return true;
    }
    bool CommunicationActive() override { return actif; }
    bool actif = true;
    std::vector<std::string> synchrones, asynchrones;
};
QZ_DEFINIR_CLASSE_ABSTRAITE(TClientEssai, TObjetInterfacable)

class TTypeEssai : public TTypeInterlocuteur {
    QZ_CLASSE(TTypeEssai)
    using TTypeInterlocuteur::TTypeInterlocuteur;
};
QZ_DEFINIR_CLASSE(TTypeEssai, TTypeInterlocuteur)

struct OrdresReseau : qztest::Modules<qztest::Couche::Messaging> {
    void SetUp() override
    {
        Modules::SetUp();
        // The property is declared before a TOrdreEssai is created, because an order's parameters
        // come from the declared properties; index 0 in GetParametreInteger relies on it.
        TInfoTypes::DeclarerProprietes(TOrdreEssai::Classe(), {{"Valeur", "Integer", tkInteger, nullptr, 0, true}});
        TOrdreEssai::executions = 0;
    }

    // The default interlocutor of a registered kind, on client.
    TInterlocuteurReseau* interlocuteur(const TComportementCS* comportement)
    {
        auto* type = TGestionnaireTypesInterlocuteur::ObtenirTypeInterlocuteur<TTypeInterlocuteur>();
        auto* i = new TInterlocuteurReseau(type, &client); // owned by its kind
        // The behaviour is chosen before the interlocutor becomes the default, since orders
        // created afterwards pick up the default one. The returned pointer lets a test change the
        // behaviour later.
        i->DefinirComportement(comportement);
        TGestionnaireTypesInterlocuteur::DefinirInterlocuteurParDefaut(i);
        return i;
    }
    // The interlocutors keep a pointer to it, so it is a member of the fixture and not a local of
    // the helper.
    TClientEssai client;
};

TEST_F(OrdresReseau, RequestAndReplyBytes)
{
    // An order with no parameter: the two names and the reply-expected byte.
    auto* vide = new TOrdreVide();
    TBinaryFormatter f;
    f.EcrireObjet(vide, TFSModeRequete::Instance());
    Octets attendu;
    ajouterChaine(attendu, "TOrdreVide");
    ajouterChaine(attendu, "TFSModeRequete");
    // A single 1 byte follows the two names: a reply is expected.
    attendu.push_back(1);
    EXPECT_EQ(attendu, octetsDeOrdreReseau(f));

    // A command says no reply is expected.
    auto* commande = new TCommandeVide();
    TBinaryFormatter fc;
    fc.EcrireObjet(commande, TFSModeRequete::Instance());
    EXPECT_EQ(0, octetsDeOrdreReseau(fc).back());

    // A reply without result: the names, then "NIL" alone; reading it back
    // leaves no result.
    TBinaryFormatter fr;
    // The order has not been executed yet, so it has no result and the text "NIL" stands in its
    // place.
    fr.EcrireObjet(vide, TFSModeReponse::Instance());
    Octets reponse;
    ajouterChaine(reponse, "TOrdreVide");
    ajouterChaine(reponse, "TFSModeReponse");
    ajouterChaine(reponse, "NIL");
    EXPECT_EQ(reponse, octetsDeOrdreReseau(fr));
    fr.SetPosition(0);
    auto relu = LireObjetDe<TOrdreVide>(fr);
    ASSERT_TRUE(relu);
    EXPECT_EQ(nullptr, relu->Resultat());

    // Executed, the reply carries the OK result, which reads back.
    vide->Executer();
    // Traiter returned nullptr, yet Executer leaves a result: success is recorded as an object of
    // its own, which the reply can then carry.
    ASSERT_NE(nullptr, vide->Resultat());
    EXPECT_EQ("Traitement de l'ordre r\xE9seau : pas d'erreur", vide->Resultat()->GetTexte());
    TBinaryFormatter fok;
    fok.EcrireObjet(vide, TFSModeReponse::Instance());
    fok.SetPosition(0);
    auto reluOk = LireObjetDe<TOrdreVide>(fok);
    ASSERT_TRUE(reluOk && reluOk->Resultat());
    EXPECT_EQ("TResultatOKOrdreReseau", reluOk->Resultat()->ClassName());
    EXPECT_FALSE(reluOk->Resultat()->EstErreur());
}

TEST_F(OrdresReseau, ParameterRecordsTravelInTheRequest)
{
    auto* o = new TOrdreEssai();
    o->SetParametreInteger(0, 21);
    TBinaryFormatter f;
    f.EcrireObjet(o, TFSModeRequete::Instance());
    Octets attendu;
    ajouterChaine(attendu, "TOrdreEssai");
    ajouterChaine(attendu, "TFSModeRequete");
    ajouterChaine(attendu, "Valeur");
    // After the name come attribute 0 on 4 bytes, temporary flag 0 on one byte, the value 21 on 4
    // bytes, and finally 1 because a reply is expected.
    attendu.insert(attendu.end(), {0, 0, 0, 0, 0, 21, 0, 0, 0, 1});
    EXPECT_EQ(attendu, octetsDeOrdreReseau(f));

    f.SetPosition(0);
    auto relu = LireObjetDe<TOrdreEssai>(f);
    ASSERT_TRUE(relu);
    EXPECT_EQ(21, relu->GetParametreInteger(0));
    EXPECT_TRUE(relu->ReponseAttendue());
    EXPECT_TRUE(relu->EstTemporaire());
}

TEST_F(OrdresReseau, DirectionsDecideWhichPartCarriesAParameter)
{
    auto* o = new TOrdreEssai();
    o->SetParametreInteger(0, 9);
    auto* liste = dynamic_cast<TListeParametresPubliesReseau*>(o->Publies());
    ASSERT_NE(nullptr, liste);
    TParametrePublieReseau* p = liste->ParametreReseau(0);
    ASSERT_NE(nullptr, p);

    Octets record;
    ajouterChaine(record, "Valeur");
    // The same record layout with value 9, but without the closing reply byte: the list is
    // serialised here on its own, and that byte belongs to the order.
    record.insert(record.end(), {0, 0, 0, 0, 0, 9, 0, 0, 0});
    const auto partie = [&](const TCustomFormatSerialisation* fmt) {
        TBinaryFormatter f;
        liste->Serialiser(f, fmt);
        return octetsDeOrdreReseau(f);
    };
    // Direction 1 puts the parameter in the request, 2 in the reply, 3 in both. The last value set
    // wins, so {3, 1} ends as request only; 7 is ignored, so {2, 7} stays at 2.
    const struct {
        const char* cas;
        std::vector<int> sens;
        bool requete, reponse;
    } cas[] = {
        {"request only at creation", {}, true, false},
        {"reply only", {2}, false, true},
        {"both", {3}, true, true},
        {"both then request", {3, 1}, true, false},
        {"unknown direction changes nothing", {2, 7}, false, true},
    };
    for (const auto& c : cas) {
        // The same parameter serves all the rows, so each one starts again from the direction it
        // had at creation.
        p->DefinirSens(1);
        for (int sens : c.sens)
            p->DefinirSens(sens);
        EXPECT_EQ(c.requete ? record : Octets(), partie(TFSModeRequete::Instance())) << c.cas;
        EXPECT_EQ(c.reponse ? record : Octets(), partie(TFSModeReponse::Instance())) << c.cas;
    }

    // The reader reads as many records as its own list has in that part: a
    // writer that sends one more is misread (here: a read error).
    p->DefinirSens(3);
    TBinaryFormatter f;
    f.EcrireObjet(o, TFSModeReponse::Instance());
    f.SetPosition(0);
    // The direction was changed on this one object. The order created by the reader has its own
    // list, still request only, so it expects no record in the reply and takes the record's bytes
    // for the result.
    EXPECT_THROW(LireObjetDe<TOrdreEssai>(f), EReadError);
}

TEST_F(OrdresReseau, ExceptionTravelsBackAsACommand)
{
    TOrdreDeclencherException e(EConvertError("valeur hors limites"));
    // e is a local variable, so it must not stay temporary like the orders made with new, which
    // are left here without a delete.
    e.RendrePermanent();
    ASSERT_NE(nullptr, e.ErreurPourException());
    // The text joins the exception's class name and its message, so the kind of exception survives
    // the journey.
    EXPECT_EQ("EConvertError : valeur hors limites", e.ErreurPourException()->GetTexte());
    EXPECT_FALSE(e.ReponseAttendue());

    TBinaryFormatter f;
    // Although a command expects no reply, it is written here in the reply format: it takes the
    // place of the answer that the failed order would have sent.
    f.EcrireObjet(&e, TFSModeReponse::Instance());
    Octets debut;
    ajouterChaine(debut, "TOrdreDeclencherException");
    ajouterChaine(debut, "TFSModeReponse");
    ajouterChaine(debut, "ErreurPourException");
    const Octets ecrit = octetsDeOrdreReseau(f);
    ASSERT_GT(ecrit.size(), debut.size());
    EXPECT_EQ(debut, Octets(ecrit.begin(), ecrit.begin() + static_cast<long>(debut.size())));

    f.SetPosition(0);
    // No call to Autoriser is made for this class here, so it must already be allowed once the
    // modules are initialised.
    auto relue = LireOrdreRecevable(f, TFSModeReponse::Instance());
    ASSERT_TRUE(relue) << "an allowed order";
    auto* exception = dynamic_cast<TOrdreDeclencherException*>(relue.get());
    ASSERT_NE(nullptr, exception);
    ASSERT_NE(nullptr, exception->ErreurPourException());
    EXPECT_EQ(e.ErreurPourException()->GetTexte(), exception->ErreurPourException()->GetTexte());
    EXPECT_THROW(exception->Executer(), EResultat) << "executing it raises the error";
}

TEST_F(OrdresReseau, ExceptionCommandReadAgainKeepsTheLastError)
{
    // One command read twice: the second error replaces the first (the
    // sanitizer build sees the first one freed once).
    TOrdreDeclencherException lue{TVierge{}};
    for (const char* message : {"premier", "second"}) {
        TOrdreDeclencherException e(EConvertError{message});
        e.RendrePermanent();
        TBinaryFormatter f;
        e.EcrireRequete(f);
        f.SetPosition(0);
        // LireRequete fills the existing object instead of creating one, so an error from the
        // previous turn is still there and has to be released when the new one replaces it.
        lue.LireRequete(f);
        // Repeated after each read, because lue is a local variable and must be permanent again
        // whatever the read did to it.
        lue.RendrePermanent();
        ASSERT_NE(nullptr, lue.ErreurPourException());
        EXPECT_EQ(std::string("EConvertError : ") + message, lue.ErreurPourException()->GetTexte());
    }
}

TEST_F(OrdresReseau, BehavioursDecideWhereTheOrderRuns)
{
    // No interlocutor at all: the default path cannot transmit.
    auto* seul = new TOrdreEssai();
    // A null behaviour means the default path through the interlocutor. There is none, so an error
    // comes back and the order does not run.
    TErreur* e = seul->ExecuterSelonComportement(nullptr);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(0, TOrdreEssai::executions);

    // Local: runs in place and keeps its result.
    auto* local = new TOrdreEssai();
    local->SetParametreInteger(0, 4);
    // nullptr means success; the outcome is then seen in the parameter, 4 doubled to 8.
    EXPECT_EQ(nullptr, local->ExecuterSelonComportement(TComportementLocal::Instance()));
    EXPECT_EQ(8, local->GetParametreInteger(0));
    local->SetParametreInteger(0, -1);
    TErreur* echec = local->ExecuterSelonComportement(TComportementLocal::Instance());
    ASSERT_NE(nullptr, echec);
    EXPECT_EQ("valeur n\xE9gative", echec->GetTexte());
    // The returned error is the very object held by the order, so a caller must not delete it.
    EXPECT_EQ(echec, local->Erreur());

    // Default behaviour through an interlocutor that sends requests.
    TInterlocuteurReseau* i = interlocuteur(TComportementEnvoiRequete::Instance());
    auto* envoye = new TOrdreEssai();
    EXPECT_EQ(i, envoye->Interlocuteur()) << "default interlocutor taken at construction";
    // The order reaches the client and is not run here: the fake client answers nullptr, which
    // counts as success.
    EXPECT_EQ(nullptr, envoye->ExecuterSelonComportement(nullptr));
    EXPECT_EQ(std::vector<std::string>{"TOrdreEssai"}, client.synchrones);

    // Exclusive mode: the same order now runs locally.
    i->DefinirComportement(TComportementLocal::Instance());
    envoye->SetParametreInteger(0, 5);
    EXPECT_EQ(nullptr, envoye->ExecuterSelonComportement(nullptr));
    EXPECT_EQ(10, envoye->GetParametreInteger(0));
    EXPECT_EQ(1u, client.synchrones.size());

    // Disconnected: a synchronous send is a failure, and nothing is sent.
    i->DefinirComportement(TComportementEnvoiRequete::Instance());
    client.actif = false;
    auto* horsLigne = new TOrdreEssai();
    TErreur* refus = horsLigne->ExecuterSelonComportement(nullptr);
    ASSERT_NE(nullptr, refus);
    // The refusal is returned to the caller but not stored as the order's result: the order never
    // ran. The client's list still has its single entry.
    EXPECT_EQ(nullptr, horsLigne->Resultat());
    EXPECT_EQ(1u, client.synchrones.size());
}

TEST_F(OrdresReseau, MissingBehaviourErrorsNameTheRightClass)
{
    auto* o = new TOrdreVide();
    // Without an interlocutor the order itself is asked to provide the behaviour, so the message
    // names TOrdreVide. With one, as below, the message names the interlocutor's class.
    TErreur* sansInterlocuteur = TComportementEnvoiRequete::Instance()->Executer(o, nullptr);
    ASSERT_NE(nullptr, sansInterlocuteur);
    EXPECT_EQ("Le comportement client serveur TComportementEnvoiRequete n'est pas impl\xE9ment\xE9 par la classe TOrdreVide",
              sansInterlocuteur->GetTexte());

    auto* type = TGestionnaireTypesInterlocuteur::ObtenirTypeInterlocuteur<TTypeInterlocuteur>();
    // The base TInterlocuteur provides no asynchronous sending; that takes a class such as
    // TInterlocuteurReseau.
    auto* nu = new TInterlocuteur(type);
    TErreur* avecInterlocuteur = TComportementAsynchrone::Instance()->Executer(o, nu);
    ASSERT_NE(nullptr, avecInterlocuteur);
    EXPECT_EQ("Le comportement client serveur TComportementAsynchrone n'est pas impl\xE9ment\xE9 par la classe TInterlocuteur",
              avecInterlocuteur->GetTexte());

    TInterlocuteurReseau sansClient(nullptr, nullptr);
    TErreur* pasDInterface = sansClient.EnvoyerSynchrone(o);
    ASSERT_NE(nullptr, pasDInterface);
    // With no client the class name is written as nil. The literal is split after \xE9 because the
    // following e is itself a hex digit and would be taken into the escape.
    EXPECT_EQ("L'interface IInterlocuteurReseau n'est pas impl\xE9ment\xE9" "e par la classe nil",
              pasDInterface->GetTexte());
}

TEST_F(OrdresReseau, NotificationsGoOutOnlyThroughAnAsynchronousInterlocutor)
{
    TInterlocuteurReseau* i = interlocuteur(TComportementEnvoiRequete::Instance());
    i->DefinirIdentConnexion(12);
    auto* n = new TNotificationEssai();
    // nullptr here does not prove that the notification left: with a request-sending interlocutor
    // it is dropped without an error, as the empty list shows.
    EXPECT_EQ(nullptr, n->EnvoyerAsynchrone());
    EXPECT_TRUE(client.asynchrones.empty());
    i->DefinirComportement(TComportementAsynchrone::Instance());
    EXPECT_EQ(nullptr, n->EnvoyerAsynchrone());
    // One entry, not two: the notification dropped earlier was not kept for later sending. The 12
    // is the identifier set on the interlocutor.
    EXPECT_EQ(std::vector<std::string>{"TNotificationEssai@12"}, client.asynchrones);
}

TEST_F(OrdresReseau, ManagerOfKindsAndDefaultInterlocutor)
{
    // A kind never obtained through the manager: not a valid default.
    TTypeEssai horsRegistre;
    TInterlocuteur* perdu = new TInterlocuteur(&horsRegistre);
    // -1 stands for a refusal, as valid positions start at 0. The refused interlocutor cannot
    // become the default either, which stays null.
    EXPECT_EQ(-1, TGestionnaireTypesInterlocuteur::AjouterInterlocuteur(perdu));
    TGestionnaireTypesInterlocuteur::DefinirInterlocuteurParDefaut(perdu);
    EXPECT_EQ(nullptr, TGestionnaireTypesInterlocuteur::InterlocuteurParDefaut());
    // Deleted by hand while horsRegistre, the local kind it points to, still exists.
    delete perdu;

    auto* t1 = TGestionnaireTypesInterlocuteur::ObtenirTypeInterlocuteur<TTypeEssai>();
    auto* t2 = TGestionnaireTypesInterlocuteur::ObtenirTypeInterlocuteur<TTypeEssai>();
    EXPECT_EQ(t1, t2);
    EXPECT_EQ(t1, TGestionnaireTypesInterlocuteur::TypeInterlocuteurParNom("TTypeEssai"));
    auto* a = new TInterlocuteur(t1);
    auto* b = new TInterlocuteur(t1);
    // Both were counted without a call to AjouterInterlocuteur: building an interlocutor with a
    // kind adds it to that kind.
    EXPECT_EQ(2, t1->NombreInterlocuteurs());
    EXPECT_EQ(1, TGestionnaireTypesInterlocuteur::AjouterInterlocuteur(b)) << "already there: same position";
    TGestionnaireTypesInterlocuteur::DefinirInterlocuteurParDefaut(a);
    EXPECT_EQ(a, TGestionnaireTypesInterlocuteur::InterlocuteurParDefaut());
    // The kinds (and their interlocutors) go at the end-of-program pass.
}

TEST_F(OrdresReseau, OnlyAllowedOrdersAreReadFromTheNetwork)
{
    auto* o = new TOrdreEssai();
    o->SetParametreInteger(0, 3);
    TBinaryFormatter f;
    f.EcrireObjet(o, TFSModeRequete::Instance());

    // Registered by name (the writer did it) but not allowed: not read.
    f.SetPosition(0);
    // A class that is not allowed gives nullptr and not an exception, so callers have to test the
    // pointer before using the order.
    EXPECT_EQ(nullptr, LireOrdreRecevable(f, TFSModeRequete::Instance()));
    EXPECT_EQ(0, TOrdreEssai::executions);

    TOrdresRecevables::Autoriser(TOrdreEssai::Classe());
    f.SetPosition(0);
    // The order is allowed, but the stream names the request format while a reply is expected.
    // Each attempt consumes bytes, hence the return to position 0 before the next one.
    EXPECT_EQ(nullptr, LireOrdreRecevable(f, TFSModeReponse::Instance())) << "not the expected part";
    f.SetPosition(0);
    auto lu = LireOrdreRecevable(f, TFSModeRequete::Instance());
    ASSERT_TRUE(lu);
    EXPECT_EQ(3, lu->GetParametreInteger(0));

    // A damaged name raises instead of reading past the end.
    Octets tronque{0x40, 0, 0, 0, 'T'};
    MemoryStream s;
    s.Write(tronque.data(), static_cast<int64_t>(tronque.size()));
    s.SetPosition(0);
    TBinaryFormatter ft(&s);
    EXPECT_THROW(LireOrdreRecevable(ft, TFSModeRequete::Instance()), EReadError);
}

TEST_F(OrdresReseau, TransactionsOfAKind)
{
    struct Participant : ITransaction {
        void DebuterTransaction() override { journal += "D"; }
        void TerminerTransaction() override { journal += "T"; }
        TErreurPossedee SerialiserTransaction(IFormatter& f) override
        {
            f.EcrireInteger(7);
            // The failing participant writes its integer before it reports the error, which
            // matters for the buffer size checked below.
            return echoue ? TErreurPossedee(new TErreur("rat\xE9")) : nullptr;
        }
        TErreurPossedee ValiderTransaction() override { return nullptr; }
        // Stays false throughout, so the kind's own EnTransaction has to rely on its state and not
        // on its participants.
        bool EnTransaction() override { return false; }
        std::string journal;
        bool echoue = false;
    } p1, p2;
    p2.echoue = true;
    TTypeEssai type;
    EXPECT_EQ(nullptr, type.ValiderTransaction().Erreur()) << "no participant";
    type.AjouterParticipant(&p1);
    type.AjouterParticipant(&p2);
    type.DebuterTransaction();
    EXPECT_TRUE(type.EnTransaction());
    // p1 succeeds and p2 fails. The kind returns one error named after itself and the step, with
    // p2's error as its single child.
    TErreurPossedee e = type.ValiderTransaction();
    ASSERT_NE(nullptr, e.Erreur());
    EXPECT_EQ("TTypeEssai : SerialiserTransaction", e.Erreur()->GetTexte());
    EXPECT_EQ(1, e.Erreur()->NombreFils());
    ASSERT_NE(nullptr, type.TamponTransaction());
    // Two integers of 4 bytes: p1 and p2 both wrote into the same buffer, and p2's failure did not
    // remove its part. The buffer lasts until TerminerTransaction.
    EXPECT_EQ(8, type.TamponTransaction()->GetTaille());
    type.TerminerTransaction();
    EXPECT_FALSE(type.EnTransaction());
    EXPECT_EQ(nullptr, type.TamponTransaction());
    // One start and one end reached p1; the failed validation in between did not end the
    // transaction by itself.
    EXPECT_EQ("DT", p1.journal);
}

} // namespace
