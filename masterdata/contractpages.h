#pragma once

#include <QList>
#include <QStringList>
#include <functional>

class DataSet;
class FieldLinks;
class LeaseContract;
class QDialog;
class TFormKhDialog;
class Tdata;
class QLabel;
class QTabWidget;
class QVBoxLayout;
class QWidget;

// The pieces the contract windows (material and equipment) lay their pages out with.
namespace contractpages
{

QLabel *note(const QString &text);

// One line of a page: caption, the field's edit, a note after it.
struct Line {
    const char *caption;
    const char *field;
    const char *after = "";
};

// Lays `lines` out one under the other, each edit made by `make`, the captions listed in
// `required` in red.
QWidget *linesPage(const QList<Line> &lines, const QStringList &required,
                   const std::function<QWidget *(const QString &)> &make,
                   const QString &footer = QString());

// The lessee's or guarantor's page: the customer (`prefix` + "dwmc") with the ellipsis
// that runs `pick`, and the customer's details below.
QWidget *partyPage(FieldLinks &links, const QString &title, const QString &prefix,
                   const std::function<void()> &pick);

extern const QStringList deliveryItems; // 帐单投递方式
extern const QStringList dayCountItems; // 结算方式

// The lessee and guarantor picks of a contract window: one customer picker, made on first
// use and owned by the window; a cancelled pick clears the party.
class PartyPicks
{
public:
    PartyPicks(Tdata &data, QWidget *owner, LeaseContract &contract, FieldLinks &links,
               std::function<int(QDialog &)> &showModal);
    void lessee();
    void guarantor();

private:
    int pick();

    Tdata &m_data;
    QWidget *m_owner;
    LeaseContract &m_contract;
    FieldLinks &m_links;
    std::function<int(QDialog &)> &m_showModal;
    TFormKhDialog *m_picker = nullptr;
};

// The lessee's page and the guarantor's, one after the other, picking through `parties`.
void addPartyPages(QTabWidget &pages, FieldLinks &links, PartyPicks &parties);

// Under a contract window's commands: the hint that red captions must be filled and the
// note `attention` on the edit right.
void addAttention(QVBoxLayout &column, const QString &attention);

} // namespace contractpages
