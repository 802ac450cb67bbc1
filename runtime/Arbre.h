// Two tree mechanisms:
// - TArbre, a serialisable, traceable tree of objects in which each node
//   owns its children (the referentiel of article classes is one);
// - INoeud, a tree of interface links that any class can implement by
//   forwarding to an embedded TDelegueNoeud (result trees use it). The
//   delegate owns nothing: the embedding class decides who frees the nodes
//   (results own their children, runtime/Resultat.h).
#pragma once

#include "runtime/ObjetInterfacable.h"
#include "runtime/Serialisation.h"
#include "runtime/Trace.h"

#include <cstdint>
#include <memory>
#include <vector>

// A node of an interface tree. Lists are returned as new vectors, in order.
class INoeud {
public:
    virtual INoeud* GetPere() = 0;
    // Moves the node under pere (nullptr: detaches it), taking it out of its
    // former parent's children.
    virtual void SetPere(INoeud* pere) = 0;
    // The parent, its parent and so on up to the root; empty for a root.
    virtual std::vector<INoeud*> Ancetres() = 0;
    // The topmost ancestor, or the node itself.
    virtual INoeud* Racine() = 0;
    virtual std::vector<INoeud*> Fils() = 0;
    // Depth first: each child followed by its own descendants.
    virtual std::vector<INoeud*> Descendants() = 0;
    // The leaves under the node, depth first; a node without children gives
    // itself.
    virtual std::vector<INoeud*> Feuilles() = 0;
    virtual int32_t NombreFils() = 0;
    // The child at a 0-based position; EListError out of range.
    virtual INoeud* FilsNumero(int32_t position) = 0;
    // Appends a child (a child already there is not added twice) and sets
    // its parent.
    virtual void AjouterFils(INoeud* fils) = 0;
    virtual void RetirerFils(INoeud* fils) = 0;

protected:
    ~INoeud() = default;
};

// The implementation of INoeud that a class embeds; `moi` is the embedding
// object's own INoeud, the identity handed to other nodes. On destruction
// the node leaves its parent and detaches its children (it frees none).
class TDelegueNoeud : public INoeud {
public:
    explicit TDelegueNoeud(INoeud* moi) : moi_(moi) {}
    ~TDelegueNoeud();
    TDelegueNoeud(const TDelegueNoeud&) = delete;
    TDelegueNoeud& operator=(const TDelegueNoeud&) = delete;

    INoeud* GetPere() override { return pere_; }
    void SetPere(INoeud* pere) override;
    std::vector<INoeud*> Ancetres() override;
    INoeud* Racine() override;
    std::vector<INoeud*> Fils() override { return fils_; }
    std::vector<INoeud*> Descendants() override;
    std::vector<INoeud*> Feuilles() override;
    int32_t NombreFils() override { return static_cast<int32_t>(fils_.size()); }
    INoeud* FilsNumero(int32_t position) override;
    void AjouterFils(INoeud* fils) override;
    void RetirerFils(INoeud* fils) override;

private:
    INoeud* moi_;
    INoeud* pere_ = nullptr;
    std::vector<INoeud*> fils_;
};

// A tree of objects in which each node owns its children, in insertion
// order. Destroying a node frees its whole subtree; a node is not taken out
// of its parent's list by its destruction (detach it first, or destroy the
// parent). Stream form: int32 count, then each child framed.
class TArbre : public TCustomSerializable, public ITracable {
    QZ_CLASSE(TArbre)
    TArbre();
    explicit TArbre(TVierge v);
    ~TArbre() override;

    TArbre* Pere() const { return pere_; }
    int32_t NombreFils() const { return fils_.Count(); }
    TArbre* FilsNumero(int32_t i) const { return static_cast<TArbre*>(fils_.Items(i)); }

    // Sets the parent only; the lists are the business of AjouterFils and
    // RetirerFils.
    virtual void SetPere(TArbre* pere);
    // Makes n the last child of this node and returns its position, or -1
    // (n nullptr, already a child of this node, or this node itself). n
    // leaves its former parent; when n is an ancestor of this node, this
    // node first takes n's place under n's parent, so no cycle arises.
    virtual int32_t AjouterFils(TArbre* n);
    // When n is this node or in its subtree and has a parent, takes it out
    // of its parent's list (not freed: the caller owns it now). Returns
    // whether n is this node or in its subtree.
    virtual bool RetirerFils(TArbre* n);
    // Whether n is this node or in its subtree.
    bool Contient(const TArbre* n) const;

    void Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override;
    void Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override;

    bool GetTraceActive() override;
    void SetTraceActive(bool active) override;
    std::string TracerAttributs(TCustomTraceur& traceur) override { return {}; }
    // The traces of the children, in order.
    std::string TracerContenu(bool option, TCustomTraceur& traceur) override;
    std::string Tracer(bool option, TCustomTraceur* traceur) override;
    std::string TexteTrace() override;

protected:
    TCustomTracable& delegueTrace();

private:
    std::unique_ptr<TCustomTracable> trace_;
    TListeObjetsInterfacable fils_{true};
    TArbre* pere_ = nullptr;
};

// Module initialisation of this unit: registers the tree classes by name.
void InitialiserArbre();
