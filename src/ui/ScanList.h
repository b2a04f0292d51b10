// The Scan List dialog (dialog 131): one check box per ChannelTable entry, ticked
// from the stored channel selection; OK stores all 26 choices, Cancel stores nothing.
#pragma once

#include <QDialog>
#include <array>

class QCheckBox;
class QShowEvent;

namespace wabrin {

class CScanList : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 131;
    static constexpr int kFirstCheckId = 1004; // check box of ChannelTable index i: 1004 + i
    static constexpr int kChannels = 26;

    explicit CScanList(QWidget* pParent = nullptr);

    QCheckBox* Check(int index) const { return m_pCheck[static_cast<std::size_t>(index)]; }

public slots:
    void accept() override; // OnOK

protected:
    void showEvent(QShowEvent* pEvent) override;

private:
    void OnInitDialog();

    std::array<QCheckBox*, kChannels> m_pCheck{};
    bool m_bInitialised = false;
};

} // namespace wabrin
