tessel_plugin(closedsim SOURCES ${CMAKE_CURRENT_LIST_DIR}/closedsim_entry.cpp LIBS tessel_sim ALIASES ${ALIASES_SIM})
