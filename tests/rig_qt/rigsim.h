// A scripted transceiver on a pseudo-terminal: the CAT layer opens the slave as its COM port, the
// simulator answers on the master from its tables, in a thread of its own, like a rig on a cable.
// It can stop answering, put garbage on the line, or vanish (its end closed, as a pulled cable).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TRigSimulator {
public:
    enum class TKind { Icom, Kenwood, Yaesu };

    // comPort: the COM number the slave is mapped to. model: the Yaesu model index (its answer
    // layout), the Icom address in address.
    TRigSimulator(TKind kind, int comPort, uint8_t model = 0, uint8_t address = 0x58);
    ~TRigSimulator();
    TRigSimulator(const TRigSimulator&) = delete;
    TRigSimulator& operator=(const TRigSimulator&) = delete;

    // The rig's state.
    void SetFrequencyHz(int64_t hz);
    int64_t FrequencyHz() const;
    // Icom: CI-V mode code; Kenwood: mode digit; Yaesu: the model's mode code.
    void SetModeCode(int code);
    int ModeCode() const;
    void SetVfo(char vfo); // Kenwood memory indicator: '0' A, '1' B, '2' memory
    void SetAnswering(bool on);
    void SetEcho(bool on); // Icom: the CI-V line echoes what the controller sent
    // Bytes put on the line before every answer (a noisy line).
    void SetGarbage(const std::string& bytes);

    // Puts bytes on the line unasked.
    void Inject(const std::string& bytes);
    // The cable is pulled: the master end is closed.
    void Unplug();

    // Everything the controller wrote, and how many commands it sent.
    std::string Received() const;
    std::vector<std::string> Commands() const;
    void ClearReceived();

    // The line settings the controller applied (termios of the slave).
    int StopBits() const;
    bool CtsFlow() const;

    // The device name of the line's rig end (where another program, as Hamlib's rigctl, reads it).
    std::string SlaveName() const { return Slave; }

    // Builds the answer of a Yaesu model to its status command.
    static std::string YaesuStatusAnswer(uint8_t model, int64_t hz, int modeCode);

private:
    void Run();
    void Handle(std::string& pending);
    void Answer(const std::string& bytes);
    std::string IcomFrame(uint8_t command, const std::string& data) const;

    TKind Kind;
    int ComPort;
    uint8_t Model;
    uint8_t Address;
    int Master = -1;
    int SlaveKeeper = -1;
    std::string Slave;
    std::thread Thread;
    std::atomic<bool> Stop{false};

    mutable std::mutex Mutex;
    int64_t Hz = 14250000;
    int Mode = 1;
    char Vfo = '0';
    bool Answering = true;
    bool Echo = false;
    std::string Garbage;
    std::string ReceivedBytes;
    std::vector<std::string> CommandList;
};
