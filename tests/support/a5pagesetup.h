#pragma once

#include "pagesetupwidget.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

// Answers the 页面设置 dialog the next command opens as an operator would: A5 portrait, 确定.
inline void answerPageSetupWithA5Portrait()
{
    QTimer::singleShot(0, [] {
        auto *setup = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(setup);
        auto *paper = setup->findChild<PageSetupWidget *>();
        QVERIFY(paper);
        PageSetup a5 = paper->pageSetup();
        a5.paper = QStringLiteral("A5");
        a5.size = *PageSetup::paperSize(a5.paper);
        a5.orientation = QPageLayout::Portrait;
        paper->setPageSetup(a5);
        setup->accept();
    });
}
