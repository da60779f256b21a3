#pragma once

#include "cataloguesave.h"
#include "documentsave.h"
#include "editablequery.h"
#include "operatorvoice.h"
#include "query.h"
#include "statementsave.h"

#include <QString>

class DataModule;

// Equipment models and their devices, without widgets.
//
// A model is a material name marked as equipment (`clmc.sbht` 2) with exactly one
// specification (`clbz`, the model designation) and one extension row (`cl_sb`: the period
// unit and the entry fee); a device is a row of `device_hao` that contracts and expense
// records name by its key.
namespace devicemodels
{

// The models, one row each with its specification and extension, and the period unit as text.
QString modelListSql();
// Every device of every model, with its model's figures, for the picker.
QString deviceListSql();
// The period unit's text as the lists show it.
QString periodUnitText(int jsDw);

} // namespace devicemodels

// The model editor's record: one model with its specification and extension, read and written
// as one. Speaks to the operator through its voice.
class DeviceModelEditor
{
public:
    // The field a refused save sends the operator to.
    enum class Field { None, Name, Designation, Unit, Rent, PeriodUnit, QuickKey };

    explicit DeviceModelEditor(DataModule &data);
    void setVoice(OperatorVoice &voice) { m_voice = &voice; }

    // The edited row (`qry_device`); its first change gives a new model its row.
    Query &model() { return m_model; }
    // The unit names offered for `jsdw`.
    QStringList unitNames();

    // Shows model `clBh` (0: a new, empty model).
    void LoadModel(int clBh);
    // Puts the row into edit, giving a new model its row.
    void edit();

    // Checks, then writes the model, its specification and its extension in one transaction.
    // A refused or failed save keeps what was entered and answers false.
    bool save();
    Field refusedAt() const { return m_refusedAt; }

    bool dirty() const { return m_dirty; }
    // Whether leaving with changes asks first: only an operator who may change saved
    // documents is asked.
    bool asksBeforeLeaving() const;

    int modelKey() const { return m_clBh; }
    int specificationKey() const { return m_clggBh; }
    int extensionKey() const { return m_sbBh; }

    // What a save of a model deleted meanwhile hears.
    static QString deletedModel();

private:
    // The specification and extension rows of a model.
    struct Keys {
        int specification = 0;
        int extension = 0;
    };
    void check();
    // Inside the save's transaction: model `clBh` (0: a new one) with its specification and
    // extension as the database holds them; answers the model's key.
    int write(int clBh);
    Keys storedKeys(int clBh);
    void readKeys();

    DataModule &m_data;
    OperatorVoice *m_voice;
    Query m_model;
    DocumentSave m_save;
    int m_clBh = 0;
    int m_clggBh = 0;
    int m_sbBh = 0;
    bool m_dirty = false;
    Field m_refusedAt = Field::None;
};

// The models and the devices of the current model, as "设备管理" keeps them: models change only
// through the editor; devices are written as each row is posted or deleted, each through the
// one save.
class DeviceRegister
{
public:
    explicit DeviceRegister(DataModule &data);
    void setVoice(OperatorVoice &voice)
    {
        m_voice = &voice;
        m_deviceSave.setVoice(voice);
    }

    Query &models() { return m_models; }           // `qry_list1`
    EditableQuery &devices() { return m_devices; } // `ADO_device`, of the current model

    // Opens the models, and with them the devices of the first model.
    void open();
    // Reads the models again, staying on model `clBh` when it is still listed.
    void reload(int clBh = 0);
    // The model shown, 0 when none.
    int currentModel() const;
    // The device commands need a model to work on.
    bool devicesUsable() const { return !m_models.isEmpty(); }

    // Deletes the current model with its specification and extension, after the question;
    // refused while it has devices. Answers whether it went.
    bool removeModel();
    // Deletes the current device at once; one named by a contract or an expense record stays.
    bool removeDevice();

    // Told inside a device's refused post when its model was found deleted meanwhile; once the
    // post is over, the owner calls forgetGoneModel().
    std::function<void()> modelGone;
    // Drops the device row of the deleted model and reads the models again.
    void forgetGoneModel();

private:
    DataModule &m_data;
    OperatorVoice *m_voice;
    Query m_models;
    EditableQuery m_devices;
    CatalogueSave m_deviceSave;
    StatementSave m_modelRemoval;
};
