#pragma once

#include "contractfixture.h"
#include "serverfixture.h"

#include <QObject>

// The loss and repair prices of a lease contract follow its price rows however the operator
// drops a row in the register's grid: Esc on a new row before or after its material is picked,
// Esc in the material's drop-down, Ctrl+D, Ctrl+Delete or the navigator's delete. The operator
// enters a new contract through the display with keys and clicks, drops a row one way, makes a
// 钢模板 row and saves; the loss grid and the stored contract then hold the catalogue charges of
// the price rows and nothing else. A new row left untouched by Down in either grid before "保存"
// is no row and is not stored; a loss row priced without its charge is refused by its number,
// and nothing of the contract is written.
class TestPriceRows : public QObject
{
    Q_OBJECT

private slots:
    void lossRowsFollowTheDrop_data();
    void lossRowsFollowTheDrop();

private:
    // One demonstration company per backend: each case saves a contract of its own.
    ServersByBackend<ContractServer> m_servers;
};
