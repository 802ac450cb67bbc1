// Network objects: the 16-byte identifiers that client and server give the
// objects they both hold, the process-wide registry from identifier to live
// object, declarations (class and identifier of an object, so that one side
// can take over the identifiers of the other), and the five serialisation
// formats (request part, reply part, declaration, bare reference, reference
// followed by the content).
//
// A format is written by the formatter's object framing: class name, format
// class name, then what the format writes (docs/formats/formatter.md). The
// format instances are stateless singletons (Instance()).
//
// Everything here runs on the thread of the message loop; nothing is locked.
#pragma once

#include "runtime/AssociationIdentifiantObject.h"
#include "runtime/ClasseFinalisable.h"
#include "runtime/FormatSerialisation.h"
#include "runtime/Serialisation.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TDeclarationObjetsReseau;

// ---- Interfaces --------------------------------------------------------------

// An object known on both sides by a 16-byte identifier. (Such objects are
// also ISerializable, through their TCustomSerializable base.)
class IObjetReseau {
public:
    virtual void SetIdent(const TGUID& ident) = 0;
    virtual TGUID GetIdent() = 0;
    // Appends the object's declaration (and those of its parts).
    virtual void DeclarerObjet(TDeclarationObjetsReseau& declarations) = 0;
    // Takes the object's own declaration out of the list and applies it.
    virtual void AppliquerDeclaration(TDeclarationObjetsReseau& declarations) = 0;

protected:
    ~IObjetReseau() = default;
};

class IIdentifiable {
public:
    virtual void EcrireIdent(IFormatter& formatter) = 0;
    virtual void LireIdent(IFormatter& formatter) = 0;

protected:
    ~IIdentifiable() = default;
};

class ISerialisableContenu : public virtual IIdentifiable {
public:
    virtual void EcrireContenuObjet(IFormatter& formatter) = 0;
    virtual void LireContenuObjet(IFormatter& formatter) = 0;

protected:
    ~ISerialisableContenu() = default;
};

class IDeclarable {
public:
    virtual void EcrireDeclaration(IFormatter& formatter) = 0;
    virtual void LireDeclaration(IFormatter& formatter) = 0;

protected:
    ~IDeclarable() = default;
};

class ISerialisableRequete {
public:
    virtual void EcrireRequete(IFormatter& formatter) = 0;
    virtual void LireRequete(IFormatter& formatter) = 0;

protected:
    ~ISerialisableRequete() = default;
};

class ISerialisableReponse {
public:
    virtual void EcrireReponse(IFormatter& formatter) = 0;
    virtual void LireReponse(IFormatter& formatter) = 0;

protected:
    ~ISerialisableReponse() = default;
};

// ---- Registry of network objects ----------------------------------------------

class TGestionnaireIdentificationReseau : public TClasseFinalisable {
public:
    // False when the object is not an IObjetReseau. A null identifier is
    // first replaced by a new one; the identifier then maps to the object,
    // replacing any object mapped to it before.
    static bool Enregistrer(TObject* objet);
    // False without a registry, for an object that is not an IObjetReseau or
    // whose identifier is null. Removes the entry when it maps to this very
    // object (true; an entry mapping to another object stays, false), and
    // resets the object's identifier to null in both cases.
    static bool Retirer(TObject* objet);
    // The live object of that identifier, or nullptr. Not owned.
    static TObject* ObjetParIdentifiant(const TGUID& ident);

    static void Finaliser();
};

// ---- Formats -------------------------------------------------------------------
//
// An object that lacks the interface its format asks for is written and
// read as nothing. CreerObjet (the "create and read" operation) makes a
// blank instance, reads it the format's way and runs AfterConstruction;
// the two reference formats instead resolve the reference to the live
// object, which the caller does NOT own.

class TFSModeRequete : public TCustomFormatSerialisation {
    QZ_CLASSE(TFSModeRequete)
    using TCustomFormatSerialisation::TCustomFormatSerialisation;
    static const TFSModeRequete* Instance();
    void Serialiser(TObject* objet, IFormatter& formatter) const override;
    void Deserialiser(TObject* objet, IFormatter& formatter) const override;
    TObject* CreerObjet(const TClasse* classe, IFormatter& formatter) const override;
};

class TFSModeReponse : public TCustomFormatSerialisation {
    QZ_CLASSE(TFSModeReponse)
    using TCustomFormatSerialisation::TCustomFormatSerialisation;
    static const TFSModeReponse* Instance();
    void Serialiser(TObject* objet, IFormatter& formatter) const override;
    void Deserialiser(TObject* objet, IFormatter& formatter) const override;
    TObject* CreerObjet(const TClasse* classe, IFormatter& formatter) const override;
};

class TFSDeclarationObjet : public TCustomFormatSerialisation {
    QZ_CLASSE(TFSDeclarationObjet)
    using TCustomFormatSerialisation::TCustomFormatSerialisation;
    static const TFSDeclarationObjet* Instance();
    void Serialiser(TObject* objet, IFormatter& formatter) const override;
    void Deserialiser(TObject* objet, IFormatter& formatter) const override;
    TObject* CreerObjet(const TClasse* classe, IFormatter& formatter) const override;
};

class TFSObjetParReference : public TCustomFormatSerialisation {
    QZ_CLASSE(TFSObjetParReference)
    using TCustomFormatSerialisation::TCustomFormatSerialisation;
    static const TFSObjetParReference* Instance();
    // The 16 identifier bytes (IIdentifiable).
    void Serialiser(TObject* objet, IFormatter& formatter) const override;
    void Deserialiser(TObject* objet, IFormatter& formatter) const override;
    // Reads the identifier into a temporary instance of the class and
    // returns the live object of that identifier (nullptr when none); the
    // temporary instance is freed. Not owned by the caller.
    TObject* CreerObjet(const TClasse* classe, IFormatter& formatter) const override;
};

class TFSContenuObjet : public TFSObjetParReference {
    QZ_CLASSE(TFSContenuObjet)
    using TFSObjetParReference::TFSObjetParReference;
    static const TFSContenuObjet* Instance();
    // The reference, then the content (ISerialisableContenu).
    void Serialiser(TObject* objet, IFormatter& formatter) const override;
    void Deserialiser(TObject* objet, IFormatter& formatter) const override;
    // Resolves the reference, then reads the content into the live object.
    // When no live object has the identifier the content cannot be skipped
    // (its length is unknown): EReadError. Not owned by the caller.
    TObject* CreerObjet(const TClasse* classe, IFormatter& formatter) const override;
};

// ---- Declarations ----------------------------------------------------------------

// An abstract declaration: made from an object, applied to an object.
class TCustomInfoDeclaration : public TCustomSerializable {
    QZ_CLASSE(TCustomInfoDeclaration)
    TCustomInfoDeclaration() = default;
    explicit TCustomInfoDeclaration(TVierge v) : TCustomSerializable(v) {}
    virtual void Appliquer(TObject* objet) = 0;
};

// Declared class name and identifier. Stream form: class name (int32 byte
// count, bytes), then the 16 identifier bytes.
class TInfoDeclarationObjetReseau : public TCustomInfoDeclaration {
    QZ_CLASSE(TInfoDeclarationObjetReseau)
    // Identifier of the object when it is an IObjetReseau (else null), and
    // its class name.
    explicit TInfoDeclarationObjetReseau(TObject* objet);
    explicit TInfoDeclarationObjetReseau(TVierge v) : TCustomInfoDeclaration(v) {}

    const TGUID& Ident() const { return ident_; }
    const std::string& NomClasse() const { return nomClasse_; }

    // When the object is an IObjetReseau: unregisters it, gives it the
    // declared identifier and registers it again.
    void Appliquer(TObject* objet) override;

    void Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override;
    void Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override;

protected:
    TGUID ident_;
    std::string nomClasse_;
};

// A list of declarations (owned). Made by its constructor with an empty list,
// or read blank, in which case the list exists only once read.
// Stream form: the list as one framed array of objects (TArrayOfTObject,
// docs/formats/array-stream.md) whose elements are the framed declarations.
// A damaged array raises EReadError, an element that is not a declaration
// EInvalidCast; the list is then left as it was.
class TDeclarationObjetsReseau : public TCustomSerializable, public IDeclarable {
    QZ_CLASSE(TDeclarationObjetsReseau)
    TDeclarationObjetsReseau();
    explicit TDeclarationObjetsReseau(TVierge v) : TCustomSerializable(v) {}
    ~TDeclarationObjetsReseau() override;

    int32_t NombreDeclarations() const;
    TCustomInfoDeclaration* Declaration(int32_t position) const;   // nullptr out of range
    // Appends (takes ownership); without a list the declaration is freed.
    void AjouterDeclaration(TCustomInfoDeclaration* declaration);
    // Takes the declaration out of the list without freeing it (the caller
    // owns it); nullptr without a list or past the end.
    TCustomInfoDeclaration* ExtraireDeclaration(int32_t position);

    void Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override;
    void Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override;
    void EcrireDeclaration(IFormatter& f) override { Serialiser(f, nullptr); }
    void LireDeclaration(IFormatter& f) override { Deserialiser(f, nullptr); }

private:
    void vider();
    std::unique_ptr<std::vector<TCustomInfoDeclaration*>> liste_;
};

// Module initialisation: registers the formats and the declaration classes
// by name.
void InitialiserObjetReseau();
