#pragma once

#include "backend.h"
#include "filetransfer.h"
#include "serverconfig.h"

#include <QVariantMap>

// What a plug-in may reach: the caller's database session, its company and
// the transfer folder.
struct PluginContext {
    Backend &backend;
    const CompanyConfig &company;
    TransferFolder &transfer;
};

// Runs the named plug-in; throws RemoteError for an unknown one or its failure.
QVariantMap callPlugin(PluginContext &context, const QString &name, const QVariantMap &params);
