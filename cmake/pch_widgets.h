// Precompiled header of the widget libraries and the tests.
#pragma once
#include "pch_core.h"
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QWidget>
