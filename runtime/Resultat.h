// Results: data-layer operations return nullptr when all went well, or a
// result (usually an error, runtime/Erreur.h) saying what failed. Results
// nest: a caller attaches the error of a sub-operation under an error of its
// own naming itself (TErreur::Rattacher), so a failure reaches the top as a
// tree that can be shown, traced or sent over the network.
//
// Ownership: a result is created temporary (freed at the next idle pass of
// its thread unless made permanent or freed before). A node owns its
// children: attaching a result makes it permanent and its parent frees it;
// detaching it hands it back to the collector. So making the root of a tree
// permanent keeps the whole tree, and freeing the root frees it.
//
// Stream form: the TSerializable part, int32 child count, each child framed.
#pragma once

#include "runtime/Arbre.h"
#include "runtime/Serialisable.h"

#include <memory>
#include <string>

class IResultat {
public:
    virtual std::string GetTexte() = 0;
    virtual bool EstErreur() = 0;
    virtual bool EstAnnulation() = 0;

protected:
    ~IResultat() = default;
};

class TResultat : public TSerializable, public INoeud, public IResultat {
    QZ_CLASSE(TResultat)
    // A temporary result without children.
    TResultat();
    explicit TResultat(TVierge v);
    // Frees the children, then leaves the parent.
    ~TResultat() override;

    // Makes `autre` the last child of this result (its parent frees it).
    void AjouterResultat(TResultat* autre);
    // Raises an EResultat carrying this result.
    [[noreturn]] virtual void Declencher();

    // IResultat: an empty text, neither error nor cancellation here.
    std::string GetTexte() override { return {}; }
    bool EstErreur() override { return false; }
    bool EstAnnulation() override { return false; }

    // INoeud, through the embedded node; SetPere also moves ownership.
    INoeud* GetPere() override { return noeud_.GetPere(); }
    void SetPere(INoeud* pere) override;
    std::vector<INoeud*> Ancetres() override { return noeud_.Ancetres(); }
    INoeud* Racine() override { return noeud_.Racine(); }
    std::vector<INoeud*> Fils() override { return noeud_.Fils(); }
    std::vector<INoeud*> Descendants() override { return noeud_.Descendants(); }
    std::vector<INoeud*> Feuilles() override { return noeud_.Feuilles(); }
    int32_t NombreFils() override { return noeud_.NombreFils(); }
    INoeud* FilsNumero(int32_t position) override { return noeud_.FilsNumero(position); }
    void AjouterFils(INoeud* fils) override { noeud_.AjouterFils(fils); }
    void RetirerFils(INoeud* fils) override { noeud_.RetirerFils(fils); }

    void Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override;
    // A child count beyond the bytes left raises EReadError; children that
    // are not tree nodes are freed.
    void Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override;
    // The published values, then the children's traces.
    std::string TracerContenu(bool option, TCustomTraceur& traceur) override;

protected:
    // For constructors that set published values (see TSerializable).
    explicit TResultat(const TClasse* classe);

private:
    TDelegueNoeud noeud_{this};
    bool enDestruction_ = false;
};

// A result carried as an exception. Its message is the result's text, also
// when it was read back from a stream. It holds the result without owning it
// (results are temporary), except a result it read itself that is not
// temporary, which it frees.
class EResultat : public Exception, public TObject, public ISerializable {
    QZ_CLASSE(EResultat)
    explicit EResultat(TResultat* resultat);
    explicit EResultat(TVierge v);
    EResultat(const EResultat& autre);
    ~EResultat() override;

    TResultat* Resultat() const { return resultat_; }

    // The carried result, framed (a null result: the framed "NIL").
    void Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override;
    void Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override;

private:
    TResultat* resultat_ = nullptr;
    std::shared_ptr<TObject> possede_;
};

// Module initialisation of the unit: registers TResultat and EResultat.
void InitialiserResultat();
