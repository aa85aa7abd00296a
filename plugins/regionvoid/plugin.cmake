tessel_plugin(regionvoid SOURCES ${CMAKE_CURRENT_LIST_DIR}/regionvoid_entry.cpp LIBS tessel_region ALIASES ${ALIASES_SOLVER})
