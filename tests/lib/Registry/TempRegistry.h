#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

// Gives each test an empty registry store of its own and restores the
// variable afterwards.
class TempRegistry : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_saved = qgetenv("TAMBERLO_REGISTRY_ROOT");
        qputenv("TAMBERLO_REGISTRY_ROOT", QFile::encodeName(RegistryFolder()));
    }

    void TearDown() override { qputenv("TAMBERLO_REGISTRY_ROOT", m_saved); }

    QString RegistryFolder() const { return m_dir.path() + QStringLiteral("/registry"); }
    QString Scratch() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_saved;
};
