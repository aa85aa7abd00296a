tessel_plugin(regiondraw SOURCES ${CMAKE_CURRENT_LIST_DIR}/regiondraw_entry.cpp LIBS tessel_region ALIASES ${ALIASES_DRAW} EXPORTS c_error)
