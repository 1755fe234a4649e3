/*
 * Tests derive from the fixture, add simulated amplifiers, append controls to the definition model
 * and hand a control's connection model to the page they build. The static helpers then look up
 * the page's widgets by object name, so a renamed widget shows up as a null pointer at run time,
 * not as a compile error.
 */
#pragma once
// The creator's pages that connect controls to channels over the real
// creator models and simulated second-generation amplifiers handed to a real
// device manager (bound to 127.0.0.64).

#include "localampfixture.h"
#include "testicons.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/tableroles.h"
#include "tebil/cus/channeloverview.h"
#include "tebil/cus/cusconeq.h"
#include "tebil/cus/connectionmodel.h"
#include "tebil/cus/cusconchannelsortfiltermodel.h"
#include "tebil/cus/definitionmodel.h"
#include "tebil/cus/devicelistmodels.h"
#include "tebil/cus/virtualcuscon.h"

#include "logcapture.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

using namespace LocalAmps;
using Tebik::CusConConnection;
using Tebik::CusConCtlType;
using Tebil::Cus::ConnectionModel;
using Tebil::Cus::CusConChannelSortFilterModel;
using Tebil::Cus::DefinitionModel;

namespace ConnectorTest {

// Ascending on purpose: channels with equal device name and address are expected in order of
// unique id, AmpA before AmpB.
constexpr quint32 AmpA = 0x5EED6401u;
constexpr quint32 AmpB = 0x5EED6402u;
constexpr quint32 AmpLower = 0x5EED6403u;

class ConnectorPages : public LocalAmpFixture
{
protected:
    ConnectorPages()
        : LocalAmpFixture("127.0.0.64")
    {
    }

    static void SetUpTestSuite()
    {
        installTestIcons();
        // QSignalSpy can record a signal's uint32_t argument only if the meta type system knows
        // that type name.
        qRegisterMetaType<uint32_t>("uint32_t");
    }

    Tebik::Device &addAmp(quint32 id, const QString &name) { return addHalfRoutedAmp2(id, name); }

    //! Appends a control with the connections, returning its row.
    int addControl(CusConCtlType type, const QList<CusConConnection> &connections = {}, int bands = 0)
    {
        Tebik::CusConCtlDefinition control;
        // Numbered by the row count before appending, so the first control is "Ctl0".
        control.name = "Ctl" + std::to_string(model.rowCount());
        control.type = type;
        // Repeats are kept: a test reaches 200 connections by repeating one channel.
        for (const CusConConnection &c : connections)
            control.connections.push_back(c);
        if (bands > 0)
            control.defaultValueEq = Tebil::Cus::defaultEqValue(bands);
        return model.addControl(control);
    }

    static CusConConnection in(quint32 id, int input) { return {id, inputAddr(input)}; }

    static QList<CusConConnection> connectionsOf(const ConnectionModel *connections)
    {
        QList<CusConConnection> result;
        for (const CusConConnection &c : connections->connections())
            result.append(c);
        return result;
    }

    template<class Page>
    static QPushButton *button(Page &page, const char *name)
    {
        return page.template findChild<QPushButton *>(QString::fromLatin1(name));
    }
    template<class Page>
    static QTableView *table(Page &page, const char *name)
    {
        return page.template findChild<QTableView *>(QString::fromLatin1(name));
    }
    template<class Page>
    static CusConChannelSortFilterModel *available(Page &page)
    {
        // Null if the view's model is of another type.
        return dynamic_cast<CusConChannelSortFilterModel *>(table(page, "channelsTable")->model());
    }

    //! Right-clicks the cell (or, for an invalid index, below the rows) and gives the menu that opened.
    static QMenu *rightClick(QTableView *view, const QModelIndex &index)
    {
        // A menu closed earlier can still be a child of the view, so only one absent from this
        // list counts as newly opened.
        const QList<QMenu *> before = view->findChildren<QMenu *>();
        // Three pixels above the viewport's bottom edge is below the rows only if the view is
        // taller than its rows.
        const QPoint pos = index.isValid() ? view->visualRect(index).center()
                                           : QPoint(5, view->viewport()->height() - 3);
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, view->viewport()->mapToGlobal(pos));
        // Delivery is synchronous: the menu has to exist on return, and a handler blocking in
        // exec() would hang the test here.
        QApplication::sendEvent(view->viewport(), &event);
        for (QMenu *menu : view->findChildren<QMenu *>()) {
            if (!before.contains(menu))
                return menu;
        }
        return nullptr;
    }

    DefinitionModel model{&deviceManager, &cus};
};

} // namespace ConnectorTest
