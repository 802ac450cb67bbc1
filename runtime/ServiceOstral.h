// Idle-time services: named actions that the message loop runs whenever it
// becomes idle, in two kinds (0: before the program's idle handler, 1: after
// it) and three priorities (0 first). Within one kind and priority services
// run in order of registration. Main thread only.
//
// Registering a service never gives it to the registry: whoever created it
// frees it (a service unregisters itself when destroyed).
#pragma once

#include "runtime/ClasseFinalisable.h"
#include "runtime/ObjetEvent.h"
#include "runtime/StockageDonnees.h"

#include <cstdint>
#include <string>

// Event ids of the services, allocated by InitialiserModuleServiceOstral:
// a service's Actif changed (parameter nullptr); a service's execution gave a
// result (parameter: the result).
extern TypeEventId EventServiceActifModifie;
extern TypeEventId EventServiceExecute;
// Module initialisation (once; later calls do nothing). Called from the
// program's start-up in its fixed order, and on first use of the registry.
void InitialiserModuleServiceOstral();

class IServiceApplication {
public:
    virtual std::string GetNom() = 0;
    virtual bool GetActif() = 0;
    virtual void SetActif(bool actif) = 0;
    virtual bool GetUnCoup() = 0;
    virtual void SetUnCoup(bool unCoup) = 0;
    virtual TObject* Executer() = 0;

protected:
    ~IServiceApplication() = default;
};

class TServiceOstral : public TObjetAbonnant, public virtual IServiceApplication {
    QZ_CLASSE(TServiceOstral)
    // `stockage` (may be nullptr) is freed with the service when its owner is
    // the service.
    TServiceOstral(std::string nom, TStockageDonnees* stockage);
    ~TServiceOstral() override;

    std::string GetNom() override { return nom_; }
    bool GetActif() override { return actif_; }
    // Notifies EventServiceActifModifie when the value changes.
    void SetActif(bool actif) override;
    bool GetUnCoup() override { return unCoup_; }
    void SetUnCoup(bool unCoup) override { unCoup_ = unCoup; }
    bool EnCours() const { return enCours_; }
    TStockageDonnees* Stockage() const { return stockage_; }
    TObject* GetDonnees();

    // Runs the action once, unless an execution of this service is already
    // running further up the stack (then nullptr at once): cleans the storage,
    // calls Traiter, notifies EventServiceExecute with a non-null result, and
    // deactivates a one-shot service. An exception from the action goes up to
    // the caller; the service is then no longer marked running, so the next
    // pass runs it again (a one-shot service stays active).
    TObject* Executer() override;

protected:
    // The service's action; its result (or nullptr) is not owned by the
    // service.
    virtual TObject* Traiter() = 0;

private:
    std::string nom_;
    bool unCoup_ = false;
    bool enCours_ = false;
    bool actif_ = false;
    TStockageDonnees* stockage_;
};

class IServiceObjets : public virtual IServiceApplication {
public:
    virtual bool Ajouter(TObject* o) = 0;
    virtual bool Retirer(TObject* o) = 0;
    virtual int32_t IndexDe(TObject* o) = 0;

protected:
    ~IServiceObjets() = default;
};

// A service whose data is a TListeObjets taken from its storage (required).
class TServiceObjets : public TServiceOstral, public IServiceObjets {
    QZ_CLASSE(TServiceObjets)
    TServiceObjets(std::string nom, TStockageDonnees* stockage) : TServiceOstral(std::move(nom), stockage) {}

    bool Ajouter(TObject* o) override;   // true when added
    bool Retirer(TObject* o) override;   // never frees; true when it was there
    int32_t IndexDe(TObject* o) override;

protected:
    // The calling thread's list; EInvalidCast when the storage gives another
    // kind of data.
    TListeObjets* Liste();
};

class IServiceInterfaces : public virtual IServiceApplication {
public:
    virtual bool Ajouter(TObject* o) = 0;
    virtual bool Retirer(TObject* o) = 0;

protected:
    ~IServiceInterfaces() = default;
};

// A service whose data is a TListeInterfaces; with no storage given it makes
// a shared one of its own.
class TServiceInterfaces : public TServiceOstral, public IServiceInterfaces {
    QZ_CLASSE(TServiceInterfaces)
    TServiceInterfaces(std::string nom, TStockageDonnees* stockage);

    bool Ajouter(TObject* o) override;
    bool Retirer(TObject* o) override;

protected:
    TListeInterfaces* Liste();
};

// The registry of services by kind (0, 1) and priority (0, 1, 2).
class TServicesApplication : public TClasseFinalisable {
public:
    // Moves the service to the end of the list of its kind and priority
    // (taking it out of any other list) and activates it when asked. True when
    // it was not registered before. EInvalidOperation for a kind or priority
    // out of range.
    static bool Enregistrer(IServiceApplication* service, int32_t genre, int32_t priorite, bool activer);
    // Removes the service (at most once per kind); true when it was found.
    static bool Desenregistrer(IServiceApplication* service);
    // One pass over a kind: priorities 0, 1, 2; in each, the services present
    // when that list's turn begins, in order, those active being executed.
    // A service unregistered during the pass is not run afterwards in it.
    static void Executer(int32_t genre);
    // Deactivates every registered service (kind 0 then 1, priority 0 to 2).
    static void DesactiverTout();
    static void Initialiser();
    static void Finaliser();
    static bool EstEnregistre(IServiceApplication* service);
};

// Class-level front end of one service: D provides
// `static IServiceApplication* GetService()` (created on first use).
template <class D>
class TSingletonService : public TClasseFinalisable {
public:
    static bool EstActif() { return D::GetService()->GetActif(); }
    static void SetActif(bool actif) { D::GetService()->SetActif(actif); }
    // Runs the service whatever its Actif.
    static TObject* Executer() { return D::GetService()->Executer(); }
    static void AjouterAbonne(TObject* abonne, const TypeListeEventId& ids)
    {
        if (auto* a = dynamic_cast<IAbonnant*>(D::GetService()))
            a->AjouterAbonne(abonne, ids);
    }
    static void RetirerAbonne(TObject* abonne)
    {
        if (auto* a = dynamic_cast<IAbonnant*>(D::GetService()))
            a->RetirerAbonne(abonne);
    }
};

template <class D>
class TSingletonServiceObjets : public TSingletonService<D> {
public:
    static IServiceObjets* GetServiceObjets() { return dynamic_cast<IServiceObjets*>(D::GetService()); }
    static bool Ajouter(TObject* o) { return GetServiceObjets()->Ajouter(o); }
    static bool Retirer(TObject* o) { return GetServiceObjets()->Retirer(o); }
    static int32_t IndexDe(TObject* o) { return GetServiceObjets()->IndexDe(o); }
};

template <class D>
class TSingletonServiceInterfaces : public TSingletonService<D> {
public:
    static IServiceInterfaces* GetServiceInterfaces() { return dynamic_cast<IServiceInterfaces*>(D::GetService()); }
    static bool Ajouter(TObject* o) { return GetServiceInterfaces()->Ajouter(o); }
    static bool Retirer(TObject* o) { return GetServiceInterfaces()->Retirer(o); }
};
